/* Runs one program and prints its wall time in ms (fork to exit, steady clock), its peak
 * resident memory in KiB, its minor page faults and its processor time in ms (user and
 * system), "ms kib faults cpu_ms", on standard error;
 * the program's standard output goes to /dev/null. The benchmarks time every program
 * (velquor's runs and igraph's peer alike) through this one start, so no shell, date or
 * time process is counted in a run.
 *
 *   timed_run PROGRAM [ARGUMENT...]
 *
 * Exit status: the program's, or 127 when it could not be run. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: timed_run PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child < 0) return 127;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) return 127;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double ms = (double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) / 1e6;
    const double cpu = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    fprintf(stderr, "%.2f %ld %ld %.2f\n", ms, usage.ru_maxrss, usage.ru_minflt, cpu);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
