// Qm_ripper: the window with which an operator puts audio CDs into the catalogue.
#include "app/window/Application.h"

int main(int argc, char** argv) { return qm::window::RunProgram(argc, argv); }
