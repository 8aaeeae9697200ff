// Every fuzz target runs the engines inside a QCoreApplication, as the window and
// lumenra-cli do; one definition for all of them, linked into each target.
#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}
