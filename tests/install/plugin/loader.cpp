// A host that loads plug-ins: opens each one named (dlopen), closes it (dlclose) and says what is
// still mapped then, as /proc/self/maps lists it: "PLUGIN closed: PLUGIN mapped, libOvrixKit mapped".
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

const char* mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(name) != std::string::npos) return "mapped";
    }
    return "unmapped";
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string name = path.substr(path.rfind('/') + 1);
        void* plugin = dlopen(path.c_str(), RTLD_NOW);
        if (plugin == nullptr || dlclose(plugin) != 0) {
            std::printf("%s\n", dlerror());
            return 1;
        }
        std::printf("%s closed: %s %s, libOvrixKit %s\n", name.c_str(), name.c_str(), mapped("/" + name),
                    mapped("/libOvrixKit.so."));
    }
    return 0;
}
