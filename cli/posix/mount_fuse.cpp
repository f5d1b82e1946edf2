// zlv mount's file system on FUSE 3: one folder holding one read-only file per container, each
// read through its container reader on whichever of FUSE's threads asks.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "cli/mount_service.h"
#include "cli/messages.h"
#include "platform/path.h"

using platform::Utf16ToUtf8;

namespace {

struct MountState {
  const CMountTable* table;
  uid_t uid;
  gid_t gid;
  timespec mounted;  // the folder's times
};

MountState& State() { return *static_cast<MountState*>(fuse_get_context()->private_data); }

const MountedFile* FileAt(const char* path) {
  if (path[0] != '/' || std::strchr(path + 1, '/')) return nullptr;
  return State().table->Find(path + 1);
}

void FillAttributes(struct stat* info, const MountedFile* file) {
  const MountState& state = State();
  std::memset(info, 0, sizeof *info);
  info->st_uid = state.uid;
  info->st_gid = state.gid;
  info->st_atim = info->st_mtim = info->st_ctim = state.mounted;
  if (!file) {
    info->st_mode = S_IFDIR | 0555;
    info->st_nlink = 2;
    return;
  }
  info->st_mode = S_IFREG | 0444;
  info->st_nlink = 1;
  info->st_size = static_cast<off_t>(file->reader->PlainSize());
  info->st_blocks = (info->st_size + 511) / 512;
  struct stat container;
  if (stat(Utf16ToUtf8(file->container).c_str(), &container) == 0) {
    info->st_atim = container.st_atim;
    info->st_mtim = container.st_mtim;
    info->st_ctim = container.st_ctim;
  }
}

int GetAttributes(const char* path, struct stat* info, fuse_file_info*) {
  if (std::strcmp(path, "/") == 0) {
    FillAttributes(info, nullptr);
    return 0;
  }
  const MountedFile* file = FileAt(path);
  if (!file) return -ENOENT;
  FillAttributes(info, file);
  return 0;
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOTDIR;
  fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  for (const auto& file : State().table->Files()) fill(buffer, file.name.c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

// The contents never change while mounted, so the kernel may keep what it has read.
int Open(const char* path, fuse_file_info* info) {
  const MountedFile* file = FileAt(path);
  if (!file) return -ENOENT;
  if ((info->flags & O_ACCMODE) != O_RDONLY || (info->flags & O_TRUNC)) return -EROFS;
  info->fh = reinterpret_cast<uint64_t>(file);
  info->keep_cache = 1;
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
  const auto* file = reinterpret_cast<const MountedFile*>(info->fh);
  if (offset < 0) return -EINVAL;
  uint32_t done = 0;
  if (!file->reader->Read(static_cast<uint64_t>(offset), buffer, static_cast<uint32_t>(size), &done)) return -EIO;
  return static_cast<int>(done);
}

int StatFileSystem(const char*, struct statvfs* info) {
  std::memset(info, 0, sizeof *info);
  info->f_bsize = info->f_frsize = 4096;
  info->f_files = State().table->Files().size() + 1;
  info->f_namemax = 255;
  info->f_flag = ST_RDONLY;
  return 0;
}

// Everything that would change the file system.
int Refuse() { return -EROFS; }
int RefusePath(const char*) { return Refuse(); }
int RefuseMode(const char*, mode_t) { return Refuse(); }
int RefuseTwoPaths(const char*, const char*) { return Refuse(); }

fuse_operations Operations() {
  fuse_operations operations;
  std::memset(&operations, 0, sizeof operations);
  operations.getattr = GetAttributes;
  operations.readdir = ReadFolder;
  operations.open = Open;
  operations.read = Read;
  operations.statfs = StatFileSystem;
  operations.mkdir = RefuseMode;
  operations.unlink = RefusePath;
  operations.rmdir = RefusePath;
  operations.symlink = RefuseTwoPaths;
  operations.link = RefuseTwoPaths;
  operations.rename = [](const char*, const char*, unsigned int) { return Refuse(); };
  operations.chmod = [](const char*, mode_t, fuse_file_info*) { return Refuse(); };
  operations.chown = [](const char*, uid_t, gid_t, fuse_file_info*) { return Refuse(); };
  operations.truncate = [](const char*, off_t, fuse_file_info*) { return Refuse(); };
  operations.mknod = [](const char*, mode_t, dev_t) { return Refuse(); };
  operations.create = [](const char*, mode_t, fuse_file_info*) { return Refuse(); };
  operations.write = [](const char*, const char*, size_t, off_t, fuse_file_info*) { return Refuse(); };
  operations.utimens = [](const char*, const timespec*, fuse_file_info*) { return Refuse(); };
  operations.setxattr = [](const char*, const char*, const char*, size_t, int) { return Refuse(); };
  operations.removexattr = [](const char*, const char*) { return Refuse(); };
  return operations;
}

// Mounted read-only, so that the kernel refuses writes before they reach us, and private to
// the user who mounted (FUSE's default without allow_other).
struct fuse* NewFileSystem(MountState* state, const fuse_operations& operations) {
  const char* argv[] = {"zlv", "-o", "ro,default_permissions,fsname=zlv,subtype=zlv"};
  fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(argv));
  struct fuse* fileSystem = fuse_new(&args, &operations, sizeof operations, state);
  fuse_opt_free_args(&args);
  return fileSystem;
}

}  // namespace

bool MountAvailable() { return true; }

int ServeMount(const CMountTable& table, const std::u16string& mountPoint, bool background, bool quiet,
               CConsole& console) {
  MountState state{&table, getuid(), getgid(), {}};
  clock_gettime(CLOCK_REALTIME, &state.mounted);
  fuse_operations operations = Operations();
  struct fuse* fileSystem = NewFileSystem(&state, operations);
  std::string point = Utf16ToUtf8(mountPoint);
  if (!fileSystem || fuse_mount(fileSystem, point.c_str()) != 0) {
    if (fileSystem) fuse_destroy(fileSystem);
    Report(console, mountPoint, Text(Message::kMountFailed));
    return 1;
  }
  // FUSE's own handlers end the loop on Ctrl+C, SIGTERM and SIGHUP, but only replace defaults.
  signal(SIGINT, SIG_DFL);
  fuse_session* session = fuse_get_session(fileSystem);
  fuse_set_signal_handlers(session);
  for (const auto& file : table.Files())
    if (!quiet) console.Output(mountPoint + u"/" + platform::Utf8ToUtf16(file.name));
  if (!background) Report(console, mountPoint, Text(Message::kMounted));
  // The loop gives the number of the signal that ended it, which is a clean end too.
  int status = fuse_daemonize(background ? 0 : 1) != 0 || fuse_loop_mt(fileSystem, 0) < 0 ? 1 : 0;
  fuse_remove_signal_handlers(session);
  fuse_unmount(fileSystem);
  fuse_destroy(fileSystem);
  if (!background) Report(console, mountPoint, Text(Message::kUnmounted));
  return status;
}
