#include "platform/host/HostScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/text/Fields.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/render/Capture.h"

namespace mirvella::host {

namespace {

constexpr int kMaxFrames = 1000000;
constexpr float kMaxWaitSeconds = 86400.0f;
constexpr int kMaxScreenSide = 16384;

std::string_view Trim(std::string_view s)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Words(std::string_view s)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(s.substr(start, i - start));
    }
    return words;
}

std::optional<float> ParseFloat(std::string_view s)
{
    float value = 0.0f;
    auto [end, error]
        = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (error != std::errc{} || end != s.data() + s.size() || s.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string LineError(int line, std::string_view reason)
{
    return "line " + std::to_string(line) + ": " + std::string(reason);
}

// Parses one non-empty, non-comment line into `out`; returns the reason when it cannot.
std::optional<std::string> ParseLine(std::string_view line, ScriptCommand& out)
{
    const std::vector<std::string_view> words = Words(line);
    const std::string_view verb = words.front();
    const size_t argc = words.size() - 1;
    // The rest of the line after the verb, for the commands that take free text.
    const std::string_view rest = Trim(line.substr(verb.size()));

    auto needs = [&](size_t n) -> std::optional<std::string> {
        if (argc == n)
            return std::nullopt;
        return std::string(verb) + " takes " + std::to_string(n)
            + (n == 1 ? " argument" : " arguments");
    };
    auto point = [&]() -> std::optional<std::string> {
        if (auto e = needs(2))
            return e;
        auto x = ParseFloat(words[1]);
        auto y = ParseFloat(words[2]);
        if (!x || !y)
            return std::string(verb) + " wants two numbers, X and Y";
        out.x = *x;
        out.y = *y;
        return std::nullopt;
    };

    if (verb == "frame") {
        out.verb = ScriptVerb::Frame;
        if (auto e = needs(1))
            return e;
        auto n = text::ParseDecimal<int>(words[1]);
        if (!n || *n < 1 || *n > kMaxFrames)
            return "frame wants a whole number of frames from 1 to 1000000";
        out.count = *n;
    } else if (verb == "wait") {
        out.verb = ScriptVerb::Wait;
        if (auto e = needs(1))
            return e;
        auto s = ParseFloat(words[1]);
        if (!s || *s < 0.0f || *s > kMaxWaitSeconds)
            return "wait wants seconds from 0 to 86400";
        out.seconds = *s;
    } else if (verb == "tap" || verb == "press" || verb == "move") {
        out.verb = verb == "tap" ? ScriptVerb::Tap
            : verb == "press"    ? ScriptVerb::Press
                                 : ScriptVerb::Move;
        if (auto e = point())
            return e;
    } else if (verb == "tap-node") {
        out.verb = ScriptVerb::TapNode;
        if (auto e = needs(1))
            return e;
        out.text = std::string(words[1]);
    } else if (verb == "release" || verb == "back" || verb == "pause" || verb == "resume") {
        out.verb = verb == "release" ? ScriptVerb::Release
            : verb == "back"         ? ScriptVerb::Back
            : verb == "pause"        ? ScriptVerb::Pause
                                     : ScriptVerb::Resume;
        if (auto e = needs(0))
            return e;
    } else if (verb == "resize") {
        out.verb = ScriptVerb::Resize;
        if (auto e = needs(2))
            return e;
        auto w = text::ParseDecimal<int>(words[1]);
        auto h = text::ParseDecimal<int>(words[2]);
        if (!w || !h || *w < 1 || *h < 1 || *w > kMaxScreenSide || *h > kMaxScreenSide)
            return "resize wants a width and a height from 1 to 16384 pixels";
        out.width = *w;
        out.height = *h;
    } else if (verb == "type") {
        out.verb = ScriptVerb::Type;
        if (rest.empty())
            return "type wants the text to type";
        // Exactly what follows the first blank after the verb, so leading blanks can be typed.
        std::string_view raw = line.substr(verb.size());
        if (!raw.empty())
            raw.remove_prefix(1);
        out.text = std::string(raw);
    } else if (verb == "screenshot") {
        out.verb = ScriptVerb::Screenshot;
        if (rest.empty())
            return "screenshot wants a file name";
        out.text = std::string(rest);
    } else {
        return "unknown command \"" + std::string(verb) + "\"";
    }
    return std::nullopt;
}

} // namespace

bool ParseScript(
    std::string_view script, std::vector<ScriptCommand>& outCommands, std::string& outError)
{
    outCommands.clear();
    int lineNumber = 0;
    size_t start = 0;
    while (start <= script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string_view::npos)
            end = script.size();
        std::string_view line = script.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') // a script saved with CRLF line ends
            line.remove_suffix(1);
        ++lineNumber;
        start = end + 1;
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') {
            if (end == script.size())
                break;
            continue;
        }
        ScriptCommand command;
        command.line = lineNumber;
        std::string_view content = line; // leading blanks go, trailing ones may be typed text
        while (content.front() == ' ' || content.front() == '\t')
            content.remove_prefix(1);
        if (auto reason = ParseLine(content, command)) {
            outError = LineError(lineNumber, *reason);
            return false;
        }
        outCommands.push_back(std::move(command));
        if (end == script.size())
            break;
    }
    return true;
}

ScriptRunner::ScriptRunner(
    HeadlessHost& host, ui::Scene& scene, FrameFunction frame, ScreenshotFunction screenshot)
    : host(host)
    , scene(scene)
    , frame(std::move(frame))
    , screenshot(std::move(screenshot))
{
    if (!this->screenshot) {
        this->screenshot = [this](const std::filesystem::path& file, std::string& outError) {
            return ui::render::RenderSceneToPng(this->scene, ui::Color{0, 0, 0, 1}, file, outError);
        };
    }
}

bool ScriptRunner::Step(float seconds)
{
    if (stopped)
        return false;
    const FrameInput input = host.AdvanceFrame(seconds);
    ++framesRun;
    if (frame && !frame(input))
        stopped = true;
    return !stopped;
}

bool ScriptRunner::Execute(const ScriptCommand& command, std::string& outError)
{
    // Down for one frame, up for the next, unless the program stopped in between.
    const auto tap = [this](float x, float y) {
        host.TouchDown(x, y);
        if (Step()) {
            host.TouchUp();
            Step();
        }
    };
    switch (command.verb) {
    case ScriptVerb::Frame:
        for (int i = 0; i < command.count && Step(); ++i) { }
        return true;
    case ScriptVerb::Wait: {
        double left = command.seconds;
        while (left > 1e-9 && !stopped) {
            const double period = 1.0 / host.TargetFrameRate();
            const double step = std::min(left, period);
            Step(static_cast<float>(step));
            left -= step;
        }
        return true;
    }
    case ScriptVerb::Tap:
        tap(command.x, command.y);
        return true;
    case ScriptVerb::TapNode: {
        const ui::Node* node = scene.Find(command.text);
        if (node == nullptr) {
            outError = LineError(command.line, "no node at " + command.text);
            return false;
        }
        if (!node->IsShownInHierarchy()) {
            outError = LineError(command.line, "the node " + command.text + " is hidden");
            return false;
        }
        const auto corners = node->WorldCorners();
        tap((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
        return true;
    }
    case ScriptVerb::Press:
        host.TouchDown(command.x, command.y);
        Step();
        return true;
    case ScriptVerb::Move:
        host.TouchMove(command.x, command.y);
        Step();
        return true;
    case ScriptVerb::Release:
        host.TouchUp();
        Step();
        return true;
    case ScriptVerb::Back:
        host.PressBack();
        Step();
        return true;
    case ScriptVerb::Resize:
        host.SetScreenSize(command.width, command.height);
        Step();
        return true;
    case ScriptVerb::Pause:
        host.Pause();
        Step();
        return true;
    case ScriptVerb::Resume:
        host.Resume();
        Step();
        return true;
    case ScriptVerb::Type:
        host.TypeText(command.text);
        Step();
        return true;
    case ScriptVerb::Screenshot: {
        std::string error;
        if (!screenshot(command.text, error)) {
            outError = LineError(command.line, error);
            return false;
        }
        return true;
    }
    }
    return true;
}

bool ScriptRunner::Run(const std::vector<ScriptCommand>& commands, std::string& outError)
{
    for (const ScriptCommand& command : commands) {
        if (stopped)
            return true;
        if (!Execute(command, outError))
            return false;
    }
    return true;
}

bool ScriptRunner::RunFile(const std::filesystem::path& file, std::string& outError)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        outError = "could not read the script " + file.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<ScriptCommand> commands;
    std::string parseError;
    if (!ParseScript(text.str(), commands, parseError)) {
        outError = file.string() + ", " + parseError;
        return false;
    }
    return Run(commands, outError);
}

} // namespace mirvella::host
