// velquor-test-service: the substitute online service as a program of its own.
// Usage: velquor-test-service [--port N]. It writes {"port":N} on one line once
// it serves on 127.0.0.1, and stops when its standard input ends.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "test_service.h"

int main(int argc, char** argv) {
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) port = std::atoi(argv[++i]);
    }
    velquor::testing::TestService service;
    if (!service.start(port)) {
        std::fprintf(stderr, "velquor-test-service: port %d is busy\n", port);
        return 1;
    }
    std::printf("{\"port\":%d}\n", service.port());
    std::fflush(stdout);
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    service.stop();
    return 0;
}
