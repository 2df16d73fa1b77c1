/*
 * Program entry point: all work happens inside vantorra::run.
 */
#include "lib.hpp"

int main() {
    vantorra::run();
}
