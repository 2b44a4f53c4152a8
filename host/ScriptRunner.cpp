/*
 * Turns a script's text into commands and plays them against the headless UI. ParseScript checks
 * every line first and stops at the first bad one, so a run never starts on a half-parsed script.
 * RunScript then executes the commands in order and lets the event loop run after each one, so
 * their effects land before the next line. A ScriptedBoxes object lives for the whole run: it
 * answers message boxes from pending `answer` commands and restores the previous presenter when
 * the run ends.
 */
#include "ScriptRunner.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <sstream>

#include "platform/automation.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace host {

bool ParseScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& commands,
                 std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so error numbers match the file's own lines.
        ++number;
        // Strips the carriage return of CRLF files so the last word is not read with it.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        std::string verb;
        // A line with no word is blank; a first word starting with '#' makes a comment, so "#tap 1
        // 2" is skipped as well.
        if (!(words >> verb) || verb[0] == '#') {
            continue;
        }
        ScriptCommand command{};
        command.line = number;
        // Builds "FILE:LINE: reason" for the caller to return directly; commands already pushed
        // stay in the vector.
        auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        // Exactly two coordinates with nothing after them, each from 0 to 4095: "tap 10 20 30" and
        // "tap 5000 1" both fail.
        auto point = [&] {
            std::string extra;
            return static_cast<bool>(words >> command.x >> command.y) && !(words >> extra) &&
                   command.x >= 0 && command.y >= 0 && command.x < 4096 && command.y < 4096;
        };
        if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
            command.kind = verb == "tap"    ? ScriptCommand::Kind::Tap
                           : verb == "down" ? ScriptCommand::Kind::Down
                           : verb == "move" ? ScriptCommand::Kind::Move
                                            : ScriptCommand::Kind::Up;
            if (!point()) {
                return fail(verb + " needs X Y");
            }
        } else if (verb == "drop") {
            command.kind = ScriptCommand::Kind::Drop;
            // After X and Y and the spaces that follow, the rest of the line is the path, so the
            // path may contain spaces.
            std::getline(words >> command.x >> command.y >> std::ws, command.argument);
            if (!words.eof() && words.fail()) {
                return fail("drop needs X Y PATH");
            }
            // The path must be non-empty and the coordinates non-negative; unlike stylus points,
            // they have no upper bound.
            if (command.argument.empty() || command.x < 0 || command.y < 0) {
                return fail("drop needs X Y PATH");
            }
        } else if (verb == "key") {
            command.kind = ScriptCommand::Kind::Key;
            // Only the first word is taken as the key name; anything after it on the line is not
            // read.
            if (!(words >> command.argument)) {
                return fail("key needs a name");
            }
        } else if (verb == "wait") {
            command.kind = ScriptCommand::Kind::Wait;
            // The milliseconds are held in x.
            if (!(words >> command.x) || command.x < 0 || command.x > 600000) {
                return fail("wait needs milliseconds (0 to 600000)");
            }
        } else if (verb == "shot") {
            command.kind = ScriptCommand::Kind::Shot;
            // The whole rest of the line, with its leading spaces skipped, is the file name.
            std::getline(words >> std::ws, command.argument);
            if (command.argument.empty()) {
                return fail("shot needs a file name");
            }
        } else if (verb == "quit") {
            command.kind = ScriptCommand::Kind::Quit;
        } else if (verb == "answer") {
            command.kind = ScriptCommand::Kind::Answer;
            std::string name;
            std::string extra;
            if (!(words >> name) || (words >> extra)) {
                return fail("answer needs a button id");
            }
            // Numeric ids and names map to the same button constants. Matching is case-sensitive,
            // so "OK" matches nothing, and x stays 0, which the next check rejects.
            static const std::pair<const char*, int> kButtons[] = {
                {"1", IDOK},  {"2", IDCANCEL},      {"6", IDYES},   {"7", IDNO},
                {"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};
            command.x = 0;
            for (const auto& [label, id] : kButtons) {
                if (name == label) command.x = id;
            }
            if (command.x == 0) {
                return fail("answer needs 1 (OK), 2 (Cancel), 6 (Yes) or 7 (No)");
            }
        } else if (verb == "dialogs") {
            command.kind = ScriptCommand::Kind::Dialogs;
        } else if (verb == "command" || verb == "pick" || verb == "pickrow" || verb == "type") {
            command.kind = verb == "command"   ? ScriptCommand::Kind::Command
                           : verb == "pick"    ? ScriptCommand::Kind::Pick
                           : verb == "pickrow" ? ScriptCommand::Kind::PickRow
                                               : ScriptCommand::Kind::Type;
            // The control id is held in x; the range admits both signed and unsigned 16-bit
            // values.
            if (!(words >> command.x) || command.x < -32768 || command.x > 65535) {
                return fail(verb + " needs a control id");
            }
            if (verb == "pickrow") {
                std::string extra;
                // Row N is held in y; it must be non-negative, with nothing after it.
                if (!(words >> command.y) || command.y < 0 || (words >> extra)) {
                    return fail("pickrow needs ID N");
                }
            } else if (verb != "command") {
                // The rest of the line after one space is the text, spaces included.
                std::string rest;
                std::getline(words, rest);
                // "type 12" gives an empty text, which type accepts and pick rejects; "type 12  x"
                // gives " x".
                command.argument = rest.empty() ? rest : rest.substr(1);
                if (verb == "pick" && command.argument.empty()) {
                    return fail("pick needs ID TEXT");
                }
            } else {
                std::string extra;
                if (words >> extra) {
                    return fail("command needs only an id");
                }
            }
        } else {
            return fail("unknown command " + verb);
        }
        commands.push_back(command);
    }
    return true;
}

namespace {

// Message boxes while a script runs: each is written to standard error and answered with the
// button the script named for it, else with its default button.
class ScriptedBoxes {
public:
    ScriptedBoxes() {
        // The lambda captures this, which is why copying is deleted; the destructor puts the saved
        // presenter back.
        previous_ = msgbox::SetPresenter([this](const msgbox::Box& box) { return Answer(box); });
    }
    ~ScriptedBoxes() { msgbox::SetPresenter(std::move(previous_)); }
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    // A second answer given before any box arrives reports the first one as unused, so at most one
    // answer is pending at a time.
    void Expect(int id, int line) {
        std::lock_guard lock(mutex_);
        ReportUnused();
        pending_ = id;
        pendingLine_ = line;
    }
    // True when every answer found its box and fitted it.
    bool Finish() {
        std::lock_guard lock(mutex_);
        ReportUnused();
        return ok_;
    }

private:
    // Prints the box before taking the lock. A pending id that is one of this box's buttons is
    // returned. Otherwise the default button is returned and the run is marked failed. Either way,
    // this box uses up the pending answer.
    int Answer(const msgbox::Box& box) {
        std::fprintf(stderr, "[message box] %s: %s\n", text::Utf16ToUtf8(box.caption).c_str(),
                     text::Utf16ToUtf8(box.text).c_str());
        std::lock_guard lock(mutex_);
        int answer = msgbox::DefaultButton(box.type);
        if (pending_ != 0) {
            const std::vector<int> buttons = msgbox::ButtonsOf(box.type);
            if (std::find(buttons.begin(), buttons.end(), pending_) != buttons.end()) {
                answer = pending_;
            } else {
                std::fprintf(stderr, "tovrel-today: script line %d: answer %d is not a button of this box\n",
                             pendingLine_, pending_);
                ok_ = false;
            }
            pending_ = 0;
        }
        return answer;
    }
    // Called with the mutex held. An answer that no box took marks the run failed and is cleared,
    // so it is reported only once.
    void ReportUnused() {
        if (pending_ != 0) {
            std::fprintf(stderr, "tovrel-today: script line %d: no message box came for answer %d\n",
                         pendingLine_, pending_);
            ok_ = false;
            pending_ = 0;
        }
    }

    std::mutex mutex_;
    msgbox::Handler previous_;
    // 0 means no answer is waiting; none of the accepted button ids is 0.
    int pending_ = 0;
    int pendingLine_ = 0;
    // Once false, it stays false for the rest of the run; Finish returns it.
    bool ok_ = true;
};

}  // namespace

int RunScript(const std::vector<ScriptCommand>& commands, const std::filesystem::path& baseDir) {
    // Becomes 1 when a drop, a screenshot or a dialog command fails; an unknown key only prints a
    // warning.
    int status = 0;
    ScriptedBoxes boxes;
    // Let the first refresh queries and paints happen before the first command.
    ui::RunFor(1);
    for (const ScriptCommand& c : commands) {
        switch (c.kind) {
            case ScriptCommand::Kind::Tap:
                ui::Tap(c.x, c.y);
                break;
            case ScriptCommand::Kind::Down:
                ui::StylusDown(c.x, c.y);
                break;
            case ScriptCommand::Kind::Move:
                ui::StylusMove(c.x, c.y);
                break;
            case ScriptCommand::Kind::Up:
                ui::StylusUp(c.x, c.y);
                break;
            case ScriptCommand::Kind::Key:
                if (!ui::PressKey(c.argument.c_str())) {
                    std::fprintf(stderr, "tovrel-today: script line %d: unknown key %s\n", c.line,
                                 c.argument.c_str());
                }
                break;
            case ScriptCommand::Kind::Drop: {
                // Relative paths are taken from the script's folder, as a file manager gives
                // whole paths.
                std::string location = c.argument;
                // A string containing "://" is taken as a URI and passed on unchanged.
                if (location.find("://") == std::string::npos &&
                    !std::filesystem::path(location).is_absolute()) {
                    location = (baseDir / location).string();
                }
                if (!ui::DropFiles(c.x, c.y, {location})) {
                    std::fprintf(stderr, "tovrel-today: script line %d: nothing at %d %d takes files\n",
                                 c.line, c.x, c.y);
                    status = 1;
                }
                break;
            }
            case ScriptCommand::Kind::Wait:
                ui::RunFor(c.x);
                break;
            case ScriptCommand::Kind::Shot: {
                std::filesystem::path file(c.argument);
                if (file.is_relative()) {
                    file = baseDir / file;
                }
                // Pending paints are processed first, so the screenshot shows the latest state.
                ui::RunFor(0);
                if (!ui::SaveScreenshot(file.c_str())) {
                    std::fprintf(stderr, "tovrel-today: script line %d: cannot write %s\n", c.line,
                                 file.c_str());
                    status = 1;
                }
                break;
            }
            case ScriptCommand::Kind::Quit:
                // Returns at once, skipping any later lines; an answer check that failed turns the
                // status into 1.
                return boxes.Finish() ? status : 1;
            case ScriptCommand::Kind::Answer:
                // Only records the answer; the box it is meant for comes from a later command.
                boxes.Expect(c.x, c.line);
                break;
            case ScriptCommand::Kind::Command:
            case ScriptCommand::Kind::Pick:
            case ScriptCommand::Kind::PickRow:
            case ScriptCommand::Kind::Type: {
                std::string error;
                const bool done =
                    c.kind == ScriptCommand::Kind::Command   ? ui::automation::Command(c.x, error)
                    : c.kind == ScriptCommand::Kind::Pick    ? ui::automation::Pick(c.x, c.argument, error)
                    : c.kind == ScriptCommand::Kind::PickRow ? ui::automation::PickRow(c.x, c.y, error)
                                                             : ui::automation::Type(c.x, c.argument, error);
                if (!done) {
                    std::fprintf(stderr, "tovrel-today: script line %d: %s\n", c.line, error.c_str());
                    status = 1;
                }
                break;
            }
            case ScriptCommand::Kind::Dialogs:
                // Processes pending messages first, so dialogs that just opened are listed.
                ui::RunFor(0);
                std::fputs(ui::automation::DescribeDialogs().c_str(), stdout);
                std::fflush(stdout);
                break;
        }
        // Whatever the input caused (posted commands, paints) happens before the next line.
        ui::RunFor(0);
    }
    // Reaching the end acts like quit, so an answer left unused after the last command still fails
    // the run.
    return boxes.Finish() ? status : 1;
}

}  // namespace host
