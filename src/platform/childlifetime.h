#pragma once

class QProcess;

// Ties a process about to be started to this one, so that it ends when this
// process dies, even when this one is killed outright and has no chance to
// end it (a tool must never outlive the program, nor write into a run
// folder that a later run sweeps away).
//
// Linux: in the child between fork and exec, PR_SET_PDEATHSIG with SIGTERM
// (the child tidies up as on any stop), and an end at once when this process
// died before that took hold; SIGPIPE is set back to its default there, as
// this program may ignore it. Windows: the process joins a job object of this
// program's with JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE as soon as it has
// started; the processes it starts join the job too. Elsewhere nothing is
// done, and the tools end when the pipes to this program close.
// Call before QProcess::start.
void tieToThisProcess(QProcess &process);
