/* herd_bench_trace PID: watches the system calls of a running process with
 * ptrace, for the rows that count calls or need the memory a process holds
 * right before it execs.
 *
 * Once it is watching it writes "ready" on standard output. Then it counts
 * the calls the process enters; the one it was waiting in when the watch
 * began is taken up again without a new entry, and is not counted. At
 * SIGTERM it lets the process go and writes "calls N". When the process
 * enters execve or execveat first, it writes "exec K" with the process's
 * peak resident memory until then (VmHWM, KiB), lets it go and ends. */
#define _GNU_SOURCE /* __WALL */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>

static long peakKibibytes(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* status = fopen(path, "r");
  if (status == NULL) return -1;
  char line[256];
  long peak = -1;
  while (fgets(line, sizeof line, status) != NULL)
    if (strncmp(line, "VmHWM:", 6) == 0) peak = strtol(line + 6, NULL, 10);
  fclose(status);
  return peak;
}

static void letGo(pid_t pid) {
  int status = 0;
  if (ptrace(PTRACE_INTERRUPT, pid, 0, 0) != 0) return;
  while (waitpid(pid, &status, __WALL) == pid) {
    if (!WIFSTOPPED(status)) return;
    if (ptrace(PTRACE_DETACH, pid, 0, 0) == 0) return;
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: herd_bench_trace PID\n");
    return 2;
  }
  const pid_t pid = (pid_t)atoi(argv[1]);
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGCHLD);
  sigaddset(&watched, SIGTERM);
  sigprocmask(SIG_BLOCK, &watched, NULL);

  if (ptrace(PTRACE_SEIZE, pid, 0, PTRACE_O_TRACESYSGOOD) != 0 || ptrace(PTRACE_INTERRUPT, pid, 0, 0) != 0) {
    fprintf(stderr, "herd_bench_trace: cannot watch %d: %s\n", (int)pid, strerror(errno));
    return 1;
  }
  int status = 0;
  if (waitpid(pid, &status, __WALL) != pid || !WIFSTOPPED(status)) return 1;
  if (ptrace(PTRACE_SYSCALL, pid, 0, 0) != 0) return 1;
  printf("ready\n");
  fflush(stdout);

  long calls = 0;
  for (;;) {
    siginfo_t info;
    if (sigwaitinfo(&watched, &info) < 0) continue;
    if (info.si_signo == SIGTERM) {
      letGo(pid);
      printf("calls %ld\n", calls);
      return 0;
    }
    for (;;) {
      const pid_t stopped = waitpid(pid, &status, __WALL | WNOHANG);
      if (stopped <= 0) break;
      if (!WIFSTOPPED(status)) {
        printf("calls %ld\n", calls);
        return 0;
      }
      int deliver = 0;
      if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
        struct __ptrace_syscall_info call;
        if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call) > 0 && call.op == PTRACE_SYSCALL_INFO_ENTRY) {
          ++calls;
          if (call.entry.nr == SYS_execve || call.entry.nr == SYS_execveat) {
            printf("exec %ld\n", peakKibibytes(pid));
            fflush(stdout);
            ptrace(PTRACE_DETACH, pid, 0, 0);
            return 0;
          }
        }
      } else if (status >> 16 == 0) {
        deliver = WSTOPSIG(status); /* a signal for the process: passed on */
      }
      ptrace(PTRACE_SYSCALL, pid, 0, deliver);
    }
  }
}
