/* herd_bench_trace PID: watches the system calls of a running process with
 * ptrace, for the rows that count calls or need the memory a process holds
 * right before it execs.
 *
 * Once it is watching it writes "ready" on standard output. Then it counts
 * the calls the process enters; the one it was waiting in when the watch
 * began, taken up again once the watch lets it go on, is not counted. At
 * SIGUSR1 it writes "calls N" and goes on; at SIGTERM it writes "calls N"
 * and lets the process go. Both first wait until the process sleeps in a
 * call again, so that a count always ends at the same point of its loop.
 * When the process enters execve or execveat first, it writes "exec K" with
 * the process's peak resident memory until then (VmHWM, KiB), lets it go
 * and ends. */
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
#include <time.h>

/* How long a process may take to be asleep in a call again. */
enum { kSettleBoundMs = 2000 };

/* A line of /proc/PID/<file>, or an empty string. */
static void procLine(pid_t pid, const char* file, char* line, size_t size) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/%s", (int)pid, file);
  line[0] = '\0';
  FILE* in = fopen(path, "r");
  if (in == NULL) return;
  if (fgets(line, (int)size, in) == NULL) line[0] = '\0';
  fclose(in);
}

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

/* The call the process sleeps in, or -1 when it is not in one. */
static long callWaitedIn(pid_t pid) {
  char line[512];
  procLine(pid, "syscall", line, sizeof line);
  char* end = NULL;
  const long number = strtol(line, &end, 10);
  return end != line ? number : -1;
}

/* True when the process sleeps (state S) in a call of its own. */
static int asleepInACall(pid_t pid) {
  char line[512];
  procLine(pid, "stat", line, sizeof line);
  const char* state = strrchr(line, ')');
  return state != NULL && state[1] == ' ' && state[2] == 'S' && callWaitedIn(pid) >= 0;
}

static void letGo(pid_t pid) {
  int status = 0;
  if (ptrace(PTRACE_INTERRUPT, pid, 0, 0) != 0) return;
  while (waitpid(pid, &status, __WALL) == pid) {
    if (!WIFSTOPPED(status)) return;
    if (ptrace(PTRACE_DETACH, pid, 0, 0) == 0) return;
  }
}

struct Watch {
  pid_t pid;
  long calls;
  long resumed; /* the call the watch found the process in, until it is taken up again */
};

enum Taken { kGoesOn, kEnded, kExecs };

/* Takes the stops the process is in, counting the calls it enters. */
static enum Taken takeStops(struct Watch* watch) {
  for (;;) {
    int status = 0;
    const pid_t stopped = waitpid(watch->pid, &status, __WALL | WNOHANG);
    if (stopped <= 0) return kGoesOn;
    if (!WIFSTOPPED(status)) return kEnded;
    int deliver = 0;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      struct __ptrace_syscall_info call;
      if (ptrace(PTRACE_GET_SYSCALL_INFO, watch->pid, sizeof call, &call) > 0 &&
          call.op == PTRACE_SYSCALL_INFO_ENTRY) {
        const long number = (long)call.entry.nr;
        if (watch->resumed >= 0 && (number == watch->resumed || number == SYS_restart_syscall))
          watch->resumed = -1;
        else
          ++watch->calls;
        watch->resumed = -1;
        if (number == SYS_execve || number == SYS_execveat) {
          printf("exec %ld\n", peakKibibytes(watch->pid));
          fflush(stdout);
          ptrace(PTRACE_DETACH, watch->pid, 0, 0);
          return kExecs;
        }
      }
    } else if (status >> 16 == 0) {
      deliver = WSTOPSIG(status); /* a signal for the process: passed on */
    }
    ptrace(PTRACE_SYSCALL, watch->pid, 0, deliver);
  }
}

/* Takes stops until the process sleeps in a call again. */
static enum Taken settle(struct Watch* watch) {
  const struct timespec pause = {0, 50 * 1000};
  for (int waited = 0; waited < kSettleBoundMs * 20; ++waited) {
    const enum Taken taken = takeStops(watch);
    if (taken != kGoesOn || asleepInACall(watch->pid)) return taken;
    nanosleep(&pause, NULL);
  }
  return kGoesOn;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: herd_bench_trace PID\n");
    return 2;
  }
  struct Watch watch = {(pid_t)atoi(argv[1]), 0, -1};
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGCHLD);
  sigaddset(&watched, SIGTERM);
  sigaddset(&watched, SIGUSR1);
  sigprocmask(SIG_BLOCK, &watched, NULL);

  if (ptrace(PTRACE_SEIZE, watch.pid, 0, PTRACE_O_TRACESYSGOOD) != 0 ||
      ptrace(PTRACE_INTERRUPT, watch.pid, 0, 0) != 0) {
    fprintf(stderr, "herd_bench_trace: cannot watch %d: %s\n", (int)watch.pid, strerror(errno));
    return 1;
  }
  int status = 0;
  if (waitpid(watch.pid, &status, __WALL) != watch.pid || !WIFSTOPPED(status)) return 1;
  watch.resumed = callWaitedIn(watch.pid);
  if (ptrace(PTRACE_SYSCALL, watch.pid, 0, 0) != 0) return 1;
  printf("ready\n");
  fflush(stdout);

  for (;;) {
    siginfo_t info;
    if (sigwaitinfo(&watched, &info) < 0) continue;
    const enum Taken taken = info.si_signo == SIGCHLD ? takeStops(&watch) : settle(&watch);
    if (taken == kExecs) return 0;
    if (taken == kEnded || info.si_signo != SIGCHLD) {
      printf("calls %ld\n", watch.calls);
      fflush(stdout);
    }
    if (taken == kEnded) return 0;
    if (info.si_signo == SIGTERM) {
      letGo(watch.pid);
      return 0;
    }
  }
}
