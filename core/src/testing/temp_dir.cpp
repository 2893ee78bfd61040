/*
 * Makes the temporary folders and files that tests work in, and takes them down again. TempDir
 * makes a uniquely named folder with mkdtemp and, when destroyed, first restores the owner's
 * rights on that folder, then removes the tree with remove_dir_tree, falling back to remove_all.
 * The deep-file writers build folder chains one level at a time through open folder descriptors
 * (mkdirat, openat), so no long path is handed to the system. write_too_deep_file picks a depth
 * that carries the path past PATH_MAX.
 */
#include "testing/temp_dir.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <stdexcept>

#include "install/remove_dir_tree.hpp"
#include "util/file_descriptor.hpp"
#include "util/read_file.hpp"

namespace zavlin::test_support {
namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix) {
    // mkdtemp rewrites the trailing six X letters in place, so the pattern must be a mutable
    // string rather than the path itself.
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).native();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // The canonical form, so tests comparing with real paths are not fooled by a linked /tmp.
    m_path = fs::canonical(pattern);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Only the top folder gets owner read, write and search rights back, so a test that took them
    // away does not stop its own folder from being listed; errors go into ec.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    // Deep trees defeat remove_all; what the walk leaves (unwritable folders) it may still take.
    const auto removed = remove_dir_tree(m_path);
    // When remove_dir_tree gives no value or stops short of done, remove_all takes the rest; its
    // error goes into ec, so the destructor does not throw from it.
    if (!removed || *removed != TreeRemoval::done) fs::remove_all(m_path, ec);
}

std::string read_text(const fs::path& path) {
    return read_file(path).value_or("");
}

FileState file_state(const fs::path& path) {
    struct ::stat status {};
    // A failed stat leaves inode 0, so a missing file still yields a FileState: empty bytes and
    // inode 0.
    const std::uint64_t inode = ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
    return {read_text(path), inode};
}

void write_text(const fs::path& path, std::string_view bytes) {
    // A bare file name has no parent path, and no folders are created for it.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_deep_file(const fs::path& root, std::size_t depth, const std::string& name,
                     std::string_view bytes) {
    write_deep_file(root, depth, name, name, bytes);
}

void write_deep_file(const fs::path& root, std::size_t depth, const std::string& folder_name,
                     const std::string& file_name, std::string_view bytes) {
    fs::create_directories(root);
    // Each level is opened from the descriptor of the level above, so no call ever needs a path
    // longer than one name, however deep the chain.
    FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; i < depth && folder.valid(); ++i) {
        // An existing folder of that name is reused (EEXIST), so the chain may already be partly
        // there; any other mkdirat failure drops the descriptor and ends the loop.
        if (::mkdirat(folder.get(), folder_name.c_str(), 0755) != 0 && errno != EEXIST)
            folder.reset();
        if (folder.valid()) {
            folder =
                FileDescriptor(::openat(folder.get(), folder_name.c_str(), O_RDONLY | O_DIRECTORY));
        }
    }
    // A failed open of root and a failure at any level both end here.
    if (!folder.valid()) throw std::runtime_error("could not make the deep folders");
    FileDescriptor file(
        ::openat(folder.get(), file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (!file.valid() ||
        ::write(file.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("could not write the deep file");
    }
}

fs::path write_too_deep_file(const fs::path& root, const std::string& file_name,
                             std::string_view bytes) {
    const std::string name(200, 'd');
    fs::path first_too_long = root;
    std::size_t depth = 0;
    // The loop counts the levels until the text reaches PATH_MAX. For example, with PATH_MAX 4096
    // and a 40-byte root, each step adds 201 bytes. After 20 steps the path is 4060 bytes, and
    // after 21 it is 4261. So depth is 21, and first_too_long is the 21st folder.
    while (first_too_long.native().size() < PATH_MAX) {
        first_too_long /= name;
        ++depth;
    }
    // One level more than depth puts the file inside a folder that is itself past the limit.
    write_deep_file(root, depth + 1, name, file_name, bytes);
    return first_too_long;
}

}  // namespace zavlin::test_support
