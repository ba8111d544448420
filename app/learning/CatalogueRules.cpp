/*
 * Places levels in parts and names them, splits level text, and shares out a check lesson's
 * questions. The functions keep no state between calls. DictionaryCreateLevel orders each level's
 * candidates with OrderBySum before it passes their counts to CheckQuota.
 */
#include "app/learning/CatalogueRules.h"

#include <algorithm>
#include <cmath>

namespace mirvella::learning {

int PartId(std::span<const int> partRow, int level)
{
    int part = -1;
    for (size_t i = 0; i < partRow.size() && partRow[i] <= level; ++i)
        part = static_cast<int>(i);
    return part;
}

std::string LevelName(std::span<const int> partRow, int level)
{
    int part = PartId(partRow, level);
    // For a row of 10, 25, level 12 is in part 0 and named "3"; level 4 precedes the first entry
    // and is "5".
    int start = part < 0 ? 0 : partRow[static_cast<size_t>(part)];
    return std::to_string(level - start + 1);
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

int CheckQuota(std::span<const int> candidateCounts, int maxQuestions)
{
    if (candidateCounts.empty())
        return 0;
    int levels = static_cast<int>(candidateCounts.size());
    int quota = static_cast<int>(std::ceil(static_cast<double>(maxQuestions) / levels));
    int all = 0;
    for (int count : candidateCounts)
        all += count;
    // Levels with too few phrases leave a remainder, which raises the quota. Counts 2, 30, 30 with
    // 30 questions: quota 10 takes 22, the missing 8 over two levels add 4, and quota 14 takes 30.
    for (int n = levels;;) {
        int taken = 0;
        for (int count : candidateCounts)
            taken += std::min(count, quota);
        if (taken == all || taken >= maxQuestions || n < 2)
            return quota;
        n -= 1;
        quota += static_cast<int>(std::ceil(static_cast<double>(maxQuestions - taken) / n));
    }
}

void OrderBySum(std::vector<int>& candidates, std::span<const float> sums)
{
    std::vector<float> keys(sums.begin(), sums.end());
    for (size_t i = 0; i + 1 < candidates.size(); ++i) {
        float best = keys[i];
        for (size_t j = i + 1; j < candidates.size(); ++j) {
            if (keys[j] <= best) {
                std::swap(candidates[i], candidates[j]);
                std::swap(keys[i], keys[j]);
                best = keys[i];
            }
        }
    }
}

} // namespace mirvella::learning
