/*
 * Turns signals and terminal keys into player commands posted to a window's message queue. The
 * constructor sets up signal handlers that write each signal number into a pipe, switches an
 * interactive stdin to unechoed, unbuffered input, and starts a reader thread running Run, which
 * waits on that pipe, a wake pipe and stdin. The destructor sets the stop flag and writes to the
 * wake pipe so the wait returns, joins the thread, and only then restores the saved terminal. The
 * signal pipe and saved terminal are globals, shared by every instance.
 */
#include "ConsoleInput.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// The signal handlers write the signal number here; the reader thread turns it into a command.
int g_signalPipe[2] = {-1, -1};
termios g_savedTerminal{};
bool g_terminalChanged = false;

void OnSignal(int number) {
    // The write can change errno under the code the signal interrupted, so errno is put back
    // afterwards.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (g_signalPipe[1] >= 0) (void)!write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

void Post(HWND target, PlayCommand command) {
    // The command travels in the message's wParam; lParam is unused.
    PostMessageW(target, PLAY_MSG_COMMAND, static_cast<WPARAM>(command), 0);
}

}  // namespace

ConsoleInput::ConsoleInput(HWND target) : target_(target) {
    // Handlers are installed only when the pipe exists; otherwise these signals keep their default
    // actions.
    if (pipe(g_signalPipe) == 0) {
        // With a non-blocking write end, a full pipe loses the byte instead of blocking inside the
        // handler.
        fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
        struct sigaction action {};
        action.sa_handler = &OnSignal;
        sigemptyset(&action.sa_mask);
        for (int number : {SIGUSR1, SIGUSR2, SIGRTMIN, SIGRTMIN + 1, SIGINT, SIGTERM})
            sigaction(number, &action, nullptr);
    }
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_savedTerminal) == 0) {
        termios raw = g_savedTerminal;
        // Without ICANON and ECHO, each key arrives at once without Enter and is not shown; VMIN 1
        // and VTIME 0 make read wait for exactly one byte.
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        // keys_ is true only when the terminal really was changed; otherwise stdin is not polled.
        keys_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        g_terminalChanged = keys_;
    }
    // A failed wake pipe leaves both ends at -1, which poll skips.
    if (pipe(wakePipe_) != 0) wakePipe_[0] = wakePipe_[1] = -1;
    reader_ = std::thread([this] { Run(); });
}

ConsoleInput::~ConsoleInput() {
    stop_.store(true);
    if (wakePipe_[1] >= 0) (void)!write(wakePipe_[1], "x", 1);
    // The thread is joined before the terminal is restored, so no key read is still in progress.
    reader_.join();
    if (g_terminalChanged) tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    g_terminalChanged = false;
    for (int fd : {wakePipe_[0], wakePipe_[1]}) {
        if (fd >= 0) close(fd);
    }
}

void ConsoleInput::Run() {
    // 0 means no sequence, 1 follows ESC, 2 follows ESC [; then C seeks forward and D seeks back.
    int escape = 0;  // position in an ESC [ C / ESC [ D sequence
    while (!stop_.load()) {
        pollfd fds[3] = {
            {g_signalPipe[0], POLLIN, 0}, {wakePipe_[0], POLLIN, 0}, {keys_ ? STDIN_FILENO : -1, POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, simply tries again; the -1 timeout
        // waits with no limit.
        if (poll(fds, 3, -1) < 0) continue;
        if (fds[0].revents & POLLIN) {
            unsigned char number = 0;
            if (read(g_signalPipe[0], &number, 1) == 1) {
                // SIGINT, SIGTERM and any other number fall through to Quit.
                if (number == SIGUSR1)
                    Post(target_, PlayCommand::PauseResume);
                else if (number == SIGUSR2)
                    Post(target_, PlayCommand::Next);
                else if (number == SIGRTMIN)
                    Post(target_, PlayCommand::SeekForward);
                else if (number == SIGRTMIN + 1)
                    Post(target_, PlayCommand::SeekBack);
                else
                    Post(target_, PlayCommand::Quit);
            }
        }
        if (fds[2].revents & POLLIN) {
            char c = 0;
            if (read(STDIN_FILENO, &c, 1) != 1) continue;
            if (escape == 1) {
                // Any byte after ESC other than '[' ends the sequence and is dropped.
                escape = c == '[' ? 2 : 0;
            } else if (escape == 2) {
                if (c == 'C') Post(target_, PlayCommand::SeekForward);
                if (c == 'D') Post(target_, PlayCommand::SeekBack);
                escape = 0;
            } else if (c == 27) {
                escape = 1;
            } else if (c == ' ') {
                Post(target_, PlayCommand::PauseResume);
            } else if (c == 'n' || c == 'N') {
                Post(target_, PlayCommand::Next);
            } else if (c == 'q' || c == 'Q') {
                Post(target_, PlayCommand::Quit);
            }
        }
    }
}
