#include "app/main_body.h"
#include "platform/program.h"

// Command-line arguments are ignored: everything follows from where the executable lies.
int main() { velmora::RunProgram(velmora::MainBody); }
