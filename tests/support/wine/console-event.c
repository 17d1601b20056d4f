/* Raises a console control event in every running process of one image name, as the system does
 * at the session's end: a thread of the process runs the console's control routine with the
 * event, which calls the process's handlers. For the wine tests, where neither log-off nor
 * shutdown reaches a console program:
 *   console-event.exe IMAGE logoff|shutdown|close
 * Exit status 0 when the event was raised in every such process (at least one), 1 on a wrong
 * call, 2 when no process of that name runs or the event could not be raised. */
#include <windows.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <string.h>

static const struct {
    const char* Name;
    DWORD Kind;
} Events[] = {{"logoff", CTRL_LOGOFF_EVENT}, {"shutdown", CTRL_SHUTDOWN_EVENT}, {"close", CTRL_CLOSE_EVENT}};

static int EventOf(const char* name) {
    for (int i = 0; i < (int)(sizeof Events / sizeof Events[0]); ++i)
        if (strcmp(name, Events[i].Name) == 0) return i;
    return -1;
}

/* A thread started at the system's control routine with the event as its argument. */
static int Raise(DWORD pid, FARPROC routine, DWORD kind) {
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    HANDLE thread = process ? CreateRemoteThread(process, NULL, 0, (LPTHREAD_START_ROUTINE)(void*)routine,
                                                 (LPVOID)(ULONG_PTR)kind, 0, NULL)
                            : NULL;
    if (!thread) fprintf(stderr, "console-event: process %lu: error %lu\n", pid, GetLastError());
    if (thread) CloseHandle(thread);
    if (process) CloseHandle(process);
    return thread != NULL;
}

int main(int argc, char** argv) {
    const int event = argc == 3 ? EventOf(argv[2]) : -1;
    if (event < 0) {
        fprintf(stderr, "usage: console-event.exe IMAGE logoff|shutdown|close\n");
        return 1;
    }
    /* The system's DLLs lie at one address in every process of the session. */
    FARPROC routine = GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine");
    if (!routine) routine = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine");
    if (!routine) {
        fprintf(stderr, "console-event: no CtrlRoutine\n");
        return 2;
    }
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    int found = 0, raised = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (_stricmp(entry.szExeFile, argv[1]) == 0) {
            ++found;
            raised += Raise(entry.th32ProcessID, routine, Events[event].Kind);
        }
    CloseHandle(snapshot);
    if (!found) fprintf(stderr, "console-event: no %s runs\n", argv[1]);
    return found && raised == found ? 0 : 2;
}
