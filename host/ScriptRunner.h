// Headless scripts: one command a line, in screen coordinates.
//   tap X Y | down X Y | move X Y | up X Y    stylus
//   key NAME                                  up, down, left, right, enter, escape, tab, space,
//                                             backspace, f1 (the left soft key: the menu), the
//                                             media keys (media-play, ...), a character, or
//                                             text:WORD
//   drop X Y PATH                             PATH (a file, folder or URI; the rest of the
//                                             line) dropped at X Y, as from a file manager
//   wait MS                                   let the screen run
//   shot FILE.png                             screenshot at device resolution
//   quit                                      stop (also at the end of the script)
// Dialogs by control id, without coordinates (the active dialog, else the topmost one with it):
//   command ID                                WM_COMMAND ID to the active dialog or menu-bar
//                                             owner, as from its control or menu item
//   pick ID TEXT                              choose the entry TEXT in combo box or list view ID
//   pickrow ID N                              tap row N (from 0) of list view ID
//   type ID TEXT                              set the text of edit box ID (TEXT may be empty)
//   dialogs                                   print the open dialogs and their controls
//   answer ID                                 answer the next message box with button ID: 1 OK,
//                                             2 Cancel, 6 Yes, 7 No (or ok, cancel, yes, no);
//                                             without it a box gets its default button
// Every message box is written to standard error ("[message box] CAPTION: TEXT"). A command
// that names nothing the user could reach fails the script (exit status 1), as does an answer
// that is not a button of the next box or that no box used.
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct ScriptCommand {
    enum class Kind {
        Tap,
        Down,
        Move,
        Up,
        Key,
        Wait,
        Shot,
        Quit,
        Command,
        Pick,
        PickRow,
        Type,
        Dialogs,
        Answer,
        Drop
    };
    Kind kind;
    int x = 0;
    int y = 0;
    std::string argument;
    int line = 0;
};

// Parses a whole script; on a bad line returns false with "FILE:LINE: reason" in error.
bool ParseScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& commands,
                 std::string& error);
// Runs the commands on the UI; returns the exit status (0, or 1 when a screenshot or a dialog
// command failed). The `dialogs` listing goes to standard output.
int RunScript(const std::vector<ScriptCommand>& commands, const std::filesystem::path& baseDir);

}  // namespace host
