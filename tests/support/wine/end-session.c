/* Ends the session for the window of class TFrm_KRUpdate as Windows does, for the wine tests:
 *   end-session.exe query   sends WM_QUERYENDSESSION and prints "refused" or "accepted"; a
 *                           refusal leaves the window standing, or this says so
 *   end-session.exe force   sends WM_ENDSESSION (TRUE), then ends the window's process the moment
 *                           the window has answered, and prints "ended"
 * Exit status 0 when it did so, 1 on a wrong call, 2 when there is no window or it did not answer
 * within 10 s. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 2 || (strcmp(argv[1], "query") != 0 && strcmp(argv[1], "force") != 0)) {
        fprintf(stderr, "usage: end-session.exe query|force\n");
        return 1;
    }
    HWND window = FindWindowW(L"TFrm_KRUpdate", NULL);
    if (!window) {
        fprintf(stderr, "end-session: no window of class TFrm_KRUpdate\n");
        return 2;
    }
    DWORD_PTR answer = 0;
    if (strcmp(argv[1], "query") == 0) {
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
    if (!SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer)) {
        fprintf(stderr, "end-session: WM_ENDSESSION not answered: error %lu\n", GetLastError());
        return 2;
    }
    TerminateProcess(process, 0);
    printf("ended\n");
    return 0;
}
