/* Ends the session for the first window of a class as Windows does, for the wine tests:
 *   end-session.exe CLASS query   sends WM_QUERYENDSESSION and prints "refused" or "accepted"; a
 *                                 refusal leaves the window standing, or this says so
 *   end-session.exe CLASS force   sends WM_ENDSESSION (TRUE), then ends the window's process the
 *                                 moment the window has answered (or its process has ended
 *                                 itself), and prints "ended"
 * Exit status 0 when it did so, 1 on a wrong call, 2 when there is no window or it did not answer
 * within 10 s. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[2], "query") != 0 && strcmp(argv[2], "force") != 0)) {
        fprintf(stderr, "usage: end-session.exe CLASS query|force\n");
        return 1;
    }
    HWND window = FindWindowA(argv[1], NULL);
    if (!window) {
        fprintf(stderr, "end-session: no window of class %s\n", argv[1]);
        return 2;
    }
    DWORD_PTR answer = 0;
    if (strcmp(argv[2], "query") == 0) {
        if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer)) {
            fprintf(stderr, "end-session: WM_QUERYENDSESSION not answered: error %lu\n", GetLastError());
            return 2;
        }
        if (!answer && !IsWindow(window)) {
            fprintf(stderr, "end-session: the window refused and went away\n");
            return 2;
        }
        printf("%s\n", answer ? "accepted" : "refused");
        return 0;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    if (!process) {
        fprintf(stderr, "end-session: cannot open the window's process: error %lu\n", GetLastError());
        return 2;
    }
    if (!SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer) &&
        IsWindow(window)) {
        fprintf(stderr, "end-session: WM_ENDSESSION not answered: error %lu\n", GetLastError());
        return 2;
    }
    TerminateProcess(process, 0);
    printf("ended\n");
    return 0;
}
