#include "app/startup.h"

int main(int argc, char** argv) { return quarnel::RunQuarnel(argc, argv); }
