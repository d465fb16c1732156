// Placeholder generator: writes an empty atlas table until the catalogue is wired in.
#include <cstdio>
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::FILE* f = std::fopen(argv[2], "w");
    if (!f) return 1;
    std::fputs("// generated\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}
