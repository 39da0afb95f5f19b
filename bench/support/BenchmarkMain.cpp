// The main of every benchmark program that needs nothing after its run. It
// sits in its own file so that programs with a main of their own do not pull
// it in from the library.
#include "bench/support/BenchmarkProcess.h"

int main(int argc, char** argv)
{
    return RunBenchmarkProcess(argc, argv);
}
