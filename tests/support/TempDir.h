#pragma once
// TTempDir: a private temporary folder for one test (owner only, so it also fits a socket),
// removed with everything in it when the test ends.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::test {

class TTempDir {
public:
    explicit TTempDir(const std::string& prefix = "kv-test") {
        namespace fs = std::filesystem;
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100 && FPath.empty(); ++attempt) {
            const fs::path path =
                fs::temp_directory_path() / (prefix + "-" + std::to_string(random() % 1000000000));
            std::error_code error;
            if (!fs::create_directory(path, error)) continue;  // taken: another name
            fs::permissions(path, fs::perms::owner_all, error);
            FPath = path.string();
        }
        if (FPath.empty()) throw std::runtime_error("no temporary folder");
    }
    ~TTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }

    // Writes the bytes to the named file (replacing it) and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = File(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }

private:
    std::string FPath;
};

}  // namespace kv::test
