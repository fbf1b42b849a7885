// The program entry: everything else starts in Unit1::Run.
#include "Unit1.h"

int main(int argc, char** argv) { return Unit1::Run(argc, argv); }
