// Test helper: records how it was started, so that a test can see exactly what arrived.
// QZ_ARGDUMP_OUT names the file that receives the working directory and then every argv item (argv[0]
// first), each ended by a NUL byte. QZ_ARGDUMP_EXIT gives the exit code; QZ_ARGDUMP_CRASH set makes it abort.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char **argv)
{
    if (std::getenv("QZ_ARGDUMP_CRASH"))
        std::abort();

    const char *out = std::getenv("QZ_ARGDUMP_OUT");
    if (!out)
        return 100;
    std::FILE *f = std::fopen(out, "wb");
    if (!f)
        return 101;
    const std::string cwd = std::filesystem::current_path().string();
    std::fwrite(cwd.c_str(), 1, cwd.size() + 1, f);
    for (int i = 0; i < argc; ++i)
        std::fwrite(argv[i], 1, std::string(argv[i]).size() + 1, f);
    if (std::fclose(f) != 0)
        return 102;

    const char *code = std::getenv("QZ_ARGDUMP_EXIT");
    return code ? std::atoi(code) : 0;
}
