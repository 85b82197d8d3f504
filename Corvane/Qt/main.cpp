#include "Corvane/Qt/CorvaneApp.hpp"

int main(int argc, char** argv) {
    return cvn::CorvaneApp::main(argc, argv);
}
