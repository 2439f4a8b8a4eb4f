/* The C page program: see page.h. */
#include "page.h"

int main(int argc, char** argv) { return runPage(argc, argv); }
