/*
 * Runs text scripts that drive a scene through a HeadlessHost with touches, waits, screenshots and
 * checks of what is shown. ParseScript finds each line's verb in kVerbs and reads its arguments by
 * the kind given there; RunFile parses the whole script before the first command runs. Run then
 * executes the commands in order, and those that inject input go through Step, which advances the
 * host and calls the frame function. The first failure ends the work with its line number. Once
 * the frame function returns false, the remaining commands are skipped and Run still returns true.
 */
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
#include "platform/ui/Text.h"
#include "platform/ui/render/Capture.h"

namespace mirvella::host {

namespace {

// The three limits are written out again in the messages of ReadCount, ReadSeconds and ReadSize;
// change both together.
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

// The words are views into `s`, so they last only as long as its text.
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
        // False after trailing blanks, which would otherwise add an empty word.
        if (i > start)
            words.push_back(s.substr(start, i - start));
    }
    return words;
}

std::optional<float> ParseFloat(std::string_view s)
{
    float value = 0.0f;
    // Fixed format stops at an exponent: "1e3" is read up to the "e", so `end` falls short and the
    // word is refused. The finite check turns away "inf" and "nan", which from_chars accepts.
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

// How a verb's arguments are read.
enum class Args : uint8_t {
    None,     // nothing after the verb
    Count,    // a whole number of frames
    Seconds,  // a duration
    Point,    // X Y
    Size,     // W H
    Word,     // one word: a node path
    Rest,     // the rest of the line, trimmed: a text or a file name
    RawRest,  // exactly what follows the first blank: typed text
    Number,   // a whole number: a state code
    WordRest, // a node path, then the rest of the line, trimmed: the text it shows
};

struct VerbRow {
    std::string_view name;
    ScriptVerb verb;
    Args args;
};

// Names are compared whole, so "tap" does not catch "tap-node" and the order of rows is free. A
// new verb needs a row here and a case in ScriptRunner::Execute.
constexpr VerbRow kVerbs[] = {
    {"frame", ScriptVerb::Frame, Args::Count},
    {"wait", ScriptVerb::Wait, Args::Seconds},
    {"tap", ScriptVerb::Tap, Args::Point},
    {"press", ScriptVerb::Press, Args::Point},
    {"move", ScriptVerb::Move, Args::Point},
    {"tap-node", ScriptVerb::TapNode, Args::Word},
    {"tap-text", ScriptVerb::TapText, Args::Rest},
    {"release", ScriptVerb::Release, Args::None},
    {"back", ScriptVerb::Back, Args::None},
    {"pause", ScriptVerb::Pause, Args::None},
    {"resume", ScriptVerb::Resume, Args::None},
    {"resize", ScriptVerb::Resize, Args::Size},
    {"type", ScriptVerb::Type, Args::RawRest},
    {"screenshot", ScriptVerb::Screenshot, Args::Rest},
    {"expect-state", ScriptVerb::ExpectState, Args::Number},
    {"expect-text", ScriptVerb::ExpectText, Args::Rest},
    {"expect-node", ScriptVerb::ExpectNode, Args::Word},
    {"expect-node-text", ScriptVerb::ExpectNodeText, Args::WordRest},
};

// One line split for its verb's reader.
struct LineParts {
    // Must begin exactly with `verb`: ReadRest and ReadPathAndText cut the verb off by its length.
    std::string_view line; // from the verb on
    std::string_view verb;
    std::vector<std::string_view> words; // after the verb
};

// As in the readers below, an empty optional means success and a string is the complaint. "tap 5"
// gives "tap takes 2 arguments".
std::optional<std::string> NeedsWords(const LineParts& parts, size_t n)
{
    if (parts.words.size() == n)
        return std::nullopt;
    return std::string(parts.verb) + " takes " + std::to_string(n)
        + (n == 1 ? " argument" : " arguments");
}

std::optional<std::string> ReadCount(const LineParts& parts, ScriptCommand& out)
{
    if (auto e = NeedsWords(parts, 1))
        return e;
    auto n = text::ParseDecimal<int>(parts.words[0]);
    if (!n || *n < 1 || *n > kMaxFrames)
        return "frame wants a whole number of frames from 1 to 1000000";
    out.count = *n;
    return std::nullopt;
}

std::optional<std::string> ReadNumber(const LineParts& parts, ScriptCommand& out)
{
    if (auto e = NeedsWords(parts, 1))
        return e;
    auto n = text::ParseDecimal<int>(parts.words[0]);
    if (!n)
        return std::string(parts.verb) + " wants a whole number";
    // Shares the field of the frame count; Check compares it with the program's state. No range
    // applies here.
    out.count = *n;
    return std::nullopt;
}

std::optional<std::string> ReadSeconds(const LineParts& parts, ScriptCommand& out)
{
    if (auto e = NeedsWords(parts, 1))
        return e;
    auto s = ParseFloat(parts.words[0]);
    // Zero is allowed and makes Execute run no frame at all.
    if (!s || *s < 0.0f || *s > kMaxWaitSeconds)
        return "wait wants seconds from 0 to 86400";
    out.seconds = *s;
    return std::nullopt;
}

std::optional<std::string> ReadPoint(const LineParts& parts, ScriptCommand& out)
{
    if (auto e = NeedsWords(parts, 2))
        return e;
    auto x = ParseFloat(parts.words[0]);
    auto y = ParseFloat(parts.words[1]);
    if (!x || !y)
        return std::string(parts.verb) + " wants two numbers, X and Y";
    // Points are not checked against the screen, whose size can change while the script runs.
    out.x = *x;
    out.y = *y;
    return std::nullopt;
}

std::optional<std::string> ReadSize(const LineParts& parts, ScriptCommand& out)
{
    if (auto e = NeedsWords(parts, 2))
        return e;
    auto w = text::ParseDecimal<int>(parts.words[0]);
    auto h = text::ParseDecimal<int>(parts.words[1]);
    // Nothing is written to `out` until both sides have passed.
    if (!w || !h || *w < 1 || *h < 1 || *w > kMaxScreenSide || *h > kMaxScreenSide)
        return "resize wants a width and a height from 1 to 16384 pixels";
    out.width = *w;
    out.height = *h;
    return std::nullopt;
}

std::optional<std::string> ReadRest(const LineParts& parts, ScriptCommand& out, bool raw)
{
    const std::string_view after = parts.line.substr(parts.verb.size());
    // Blanks alone count as a missing argument, also for `type`, so a script cannot type nothing
    // but blanks.
    if (Trim(after).empty()) {
        if (parts.verb == "screenshot")
            return std::string("screenshot wants a file name");
        return std::string(parts.verb) + " wants the text";
    }
    // After `tap-text` two blanks, "ab" and a blank are read as "ab"; after `type` the same rest
    // gives " ab ", with one blank on either side.
    if (!raw) {
        out.text = std::string(Trim(after));
        return std::nullopt;
    }
    // Exactly what follows the first blank after the verb, so leading blanks can be typed.
    out.text = std::string(after.substr(1));
    return std::nullopt;
}

// --- expect-node-text: a path and the text after it ---
std::optional<std::string> ReadPathAndText(const LineParts& parts, ScriptCommand& out)
{
    if (parts.words.size() < 2)
        return std::string(parts.verb) + " wants a node path and the text it shows";
    out.text = std::string(parts.words[0]);
    const std::string_view after = parts.line.substr(parts.verb.size());
    // Only blanks stand before the path, so the first match is the path itself. Cutting the text
    // from the line instead of joining words keeps inner blanks: "Level  2" stays as written.
    const size_t path = after.find(parts.words[0]);
    out.expected = std::string(Trim(after.substr(path + parts.words[0].size())));
    return std::nullopt;
}

std::optional<std::string> ReadArgs(Args args, const LineParts& parts, ScriptCommand& out)
{
    switch (args) {
    case Args::None:
        return NeedsWords(parts, 0);
    case Args::Count:
        return ReadCount(parts, out);
    case Args::Seconds:
        return ReadSeconds(parts, out);
    case Args::Point:
        return ReadPoint(parts, out);
    case Args::Size:
        return ReadSize(parts, out);
    case Args::Word:
        if (auto e = NeedsWords(parts, 1))
            return e;
        out.text = std::string(parts.words[0]);
        return std::nullopt;
    case Args::Rest:
        return ReadRest(parts, out, false);
    case Args::RawRest:
        return ReadRest(parts, out, true);
    case Args::Number:
        return ReadNumber(parts, out);
    case Args::WordRest:
        return ReadPathAndText(parts, out);
    }
    return std::nullopt;
}

// Parses one non-empty, non-comment line into `out`; returns the reason when it cannot.
std::optional<std::string> ParseLine(std::string_view line, ScriptCommand& out)
{
    // The line must hold at least one word, or front() has nothing to return. ParseScript ensures
    // this by skipping blank lines.
    std::vector<std::string_view> words = Words(line);
    LineParts parts{line, words.front(), {words.begin() + 1, words.end()}};
    for (const VerbRow& row : kVerbs) {
        if (row.name != parts.verb)
            continue;
        out.verb = row.verb;
        return ReadArgs(row.args, parts, out);
    }
    return "unknown command \"" + std::string(parts.verb) + "\"";
}

// Every shown node of the tree under `node` in tree order, `node` included when shown.
void ShownNodes(const ui::Node& node, std::vector<const ui::Node*>& out)
{
    // A hidden node hides its whole subtree. Parents above the starting node are not looked at,
    // which is why the node checks ask IsShownInHierarchy as well.
    if (node.IsDestroyedSelf() || !node.IsShownSelf())
        return;
    out.push_back(&node);
    for (const auto& child : node.Children())
        ShownNodes(*child, out);
}

// The text a button shows: its own, or the first shown descendant's.
const ui::Text* ButtonText(const ui::Node& button)
{
    // The list starts with the button itself, so its own text wins; empty texts are passed over. A
    // hidden button yields an empty list and so null.
    std::vector<const ui::Node*> nodes;
    ShownNodes(button, nodes);
    for (const ui::Node* node : nodes)
        if (node->GetText() != nullptr && !node->GetText()->text.empty())
            return node->GetText();
    return nullptr;
}

// What the screen showed, for a failed check: up to a dozen texts, quoted.
std::string Seen(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return "none";
    std::string seen;
    for (size_t i = 0; i < texts.size() && i < 12; ++i)
        seen += (i == 0 ? "\"" : ", \"") + texts[i] + "\"";
    // With 15 texts the first twelve are quoted, followed by " and 3 more".
    if (texts.size() > 12)
        seen += " and " + std::to_string(texts.size() - 12) + " more";
    return seen;
}

} // namespace

bool ParseScript(
    std::string_view script, std::vector<ScriptCommand>& outCommands, std::string& outError)
{
    // After a failure the list holds the commands before the bad line. On success `outError` is
    // left as it was.
    outCommands.clear();
    int lineNumber = 0;
    size_t start = 0;
    // `start` may equal the size: "back" with a line end has size 5, so the second turn starts at
    // 5, reads an empty line and leaves through the break.
    while (start <= script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string_view::npos)
            end = script.size();
        std::string_view line = script.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') // a script saved with CRLF line ends
            line.remove_suffix(1);
        // Blank and comment lines count too, so an error names the line an editor shows.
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
        // The loop cannot run off the end, because `trimmed` has shown that something other than
        // blanks is there.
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
    // `this->` is needed because the parameter of the same name has been moved from. The fallback
    // renders the scene on opaque black and captures `this`, so it is tied to this object's
    // address.
    if (!this->screenshot) {
        this->screenshot = [this](const std::filesystem::path& file, std::string& outError) {
            return ui::render::RenderSceneToPng(this->scene, ui::Color{0, 0, 0, 1}, file, outError);
        };
    }
}

bool ScriptRunner::Step(float seconds)
{
    // Once stopped, neither the clock nor the app moves again.
    if (stopped)
        return false;
    const FrameInput input = host.AdvanceFrame(seconds);
    ++framesRun;
    // The frame in which the program asks to end has still been run and counted. Without a frame
    // function the host simply advances.
    if (frame && !frame(input))
        stopped = true;
    return !stopped;
}

void ScriptRunner::Tap(float x, float y)
{
    // Down for one frame, up for the next, unless the program stopped in between.
    host.TouchDown(x, y);
    // If the program stops on the press, the touch is left down in the host.
    if (Step()) {
        host.TouchUp();
        Step();
    }
}

bool ScriptRunner::TapText(const ScriptCommand& command, std::string& outError)
{
    std::vector<const ui::Node*> nodes;
    ShownNodes(scene.Root(), nodes);
    std::vector<std::string> shown;
    for (const ui::Node* node : nodes) {
        if (node->GetButton() == nullptr)
            continue;
        const ui::Text* text = ButtonText(*node);
        if (text == nullptr)
            continue;
        // The whole text must match, and the first such button in tree order is tapped.
        if (text->text == command.text) {
            const auto corners = node->WorldCorners();
            // Taps halfway between corners 0 and 2: (100, 200) and (300, 260) give (200, 230). The
            // frames run here may change the tree, so the collected node pointers are not used
            // afterwards.
            Tap((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
            return true;
        }
        shown.push_back(text->text);
    }
    outError = LineError(command.line,
        "no visible button shows \"" + command.text + "\"; the buttons show " + Seen(shown));
    return false;
}

bool ScriptRunner::TakeScreenshot(const ScriptCommand& command, std::string& outError)
{
    std::filesystem::path file(command.text);
    // "menu" becomes "menu.png" while "menu.jpg" stays. A name such as "v1.2" also counts as
    // having an extension.
    if (!file.has_extension())
        file += ".png";
    // An absolute path is used as it stands, whatever directory is set.
    if (!screenshotDir.empty() && file.is_relative())
        file = screenshotDir / file;
    std::string error;
    if (!screenshot(file, error)) {
        outError = LineError(command.line, error);
        return false;
    }
    return true;
}

bool ScriptRunner::CheckNodeText(const ScriptCommand& command, std::string& outError) const
{
    const ui::Node* node = scene.Find(command.text);
    if (node == nullptr || !node->IsShownInHierarchy()) {
        outError = LineError(command.line,
            node == nullptr ? "no node at " + command.text
                            : "the node " + command.text + " is hidden");
        return false;
    }
    // Despite its name the helper serves any node: a container is checked by the first non-empty
    // text shown inside it.
    const ui::Text* text = ButtonText(*node);
    // A node without text compares as an empty string. The parser demands a text after the path,
    // so for a parsed command this is a mismatch.
    const std::string shown = text ? text->text : std::string();
    if (shown == command.expected)
        return true;
    outError = LineError(command.line,
        "the node " + command.text + " shows \"" + shown + "\", not \"" + command.expected + "\"");
    return false;
}

bool ScriptRunner::Check(const ScriptCommand& command, std::string& outError)
{
    if (command.verb == ScriptVerb::ExpectState) {
        // The probe is optional; without one the check fails rather than passing unseen.
        if (!stateProbe) {
            outError = LineError(command.line, "this program has no state to compare");
            return false;
        }
        const int seen = stateProbe();
        if (seen == command.count)
            return true;
        outError = LineError(command.line,
            "expected state " + std::to_string(command.count) + ", saw " + std::to_string(seen));
        return false;
    }
    if (command.verb == ScriptVerb::ExpectNodeText)
        return CheckNodeText(command, outError);
    if (command.verb == ScriptVerb::ExpectNode) {
        const ui::Node* node = scene.Find(command.text);
        if (node != nullptr && node->IsShownInHierarchy())
            return true;
        outError = LineError(command.line,
            node == nullptr ? "no node at " + command.text
                            : "the node " + command.text + " is hidden");
        return false;
    }
    // What is left is ExpectText. It looks at the texts of any shown node, not only buttons, and
    // compares them whole: "Level" does not match "Level 2".
    std::vector<const ui::Node*> nodes;
    ShownNodes(scene.Root(), nodes);
    std::vector<std::string> shown;
    for (const ui::Node* node : nodes) {
        if (node->GetText() == nullptr || node->GetText()->text.empty())
            continue;
        if (node->GetText()->text == command.text)
            return true;
        shown.push_back(node->GetText()->text);
    }
    outError = LineError(command.line,
        "no visible text shows \"" + command.text + "\"; the texts shown are " + Seen(shown));
    return false;
}

// Returns false only for a failed check, a tap target that is missing or hidden, or a failed
// screenshot. A program that stops during a command is no error.
bool ScriptRunner::Execute(const ScriptCommand& command, std::string& outError)
{
    switch (command.verb) {
    case ScriptVerb::Frame:
        // Step sits in the condition, so the loop also ends as soon as the program stops.
        for (int i = 0; i < command.count && Step(); ++i) { }
        return true;
    case ScriptVerb::Wait: {
        double left = command.seconds;
        // At 30 frames a second, 0.5 s takes 15 frames, and 0.05 s takes one of 1/30 s and a
        // shorter one for the rest. The small threshold keeps a rounding remainder from adding
        // another frame.
        while (left > 1e-9 && !stopped) {
            // Read anew on each turn, since the app may change its frame rate during a step. The
            // host keeps the rate at 1 or more, so the division holds.
            const double period = 1.0 / host.TargetFrameRate();
            const double step = std::min(left, period);
            Step(static_cast<float>(step));
            left -= step;
        }
        return true;
    }
    case ScriptVerb::Tap:
        Tap(command.x, command.y);
        return true;
    // Taps any shown node, with or without a button, and tells a wrong path from a hidden node in
    // the error.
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
        Tap((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
        return true;
    }
    case ScriptVerb::TapText:
        return TapText(command, outError);
    case ScriptVerb::Press:
        // The touch stays down after this frame, so `press`, some `move` lines and `release`
        // together make a drag.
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
        // Set before the step, so the frame run here already reports the new size.
        host.SetScreenSize(command.width, command.height);
        Step();
        return true;
    case ScriptVerb::Pause:
        // The step lets the app see focus lost and paused. A second `pause` adds no events but
        // still runs a frame.
        host.Pause();
        Step();
        return true;
    case ScriptVerb::Resume:
        host.Resume();
        Step();
        return true;
    case ScriptVerb::Type:
        // The whole text arrives in a single frame.
        host.TypeText(command.text);
        Step();
        return true;
    case ScriptVerb::Screenshot:
        // Runs no frame, so the picture shows the scene as the last step left it; the checks below
        // work the same way.
        return TakeScreenshot(command, outError);
    case ScriptVerb::ExpectState:
    case ScriptVerb::ExpectText:
    case ScriptVerb::ExpectNode:
    case ScriptVerb::ExpectNodeText:
        return Check(command, outError);
    }
    return true;
}

bool ScriptRunner::Run(const std::vector<ScriptCommand>& commands, std::string& outError)
{
    for (const ScriptCommand& command : commands) {
        // A program that ended by itself counts as success, and checks further down the script are
        // not made.
        if (stopped)
            return true;
        if (!Execute(command, outError))
            return false;
    }
    return true;
}

bool ScriptRunner::RunFile(const std::filesystem::path& file, std::string& outError)
{
    // Binary mode leaves CRLF line ends as they are; ParseScript removes the carriage returns.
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
