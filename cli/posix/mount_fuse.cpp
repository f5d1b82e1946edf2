// zlv mount's file system on FUSE 3: one folder holding one read-only file per container, each
// read through its container reader.
#define FUSE_USE_VERSION 312
#include <fuse.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "cli/mount_service.h"
#include "cli/failure_causes.h"
#include "cli/messages.h"
#include "cli/posix/served_container.h"
#include "platform/path.h"

using platform::Utf16ToUtf8;

namespace {

struct MountState {
  const CMountTable* table;
  std::vector<std::unique_ptr<CServedContainer>> served;  // one for each of table's files
  uid_t uid;
  gid_t gid;
  timespec mounted;  // the folder's times
  CConsole* console;
  std::mutex consoleLock;
};

MountState& State() { return *static_cast<MountState*>(fuse_get_context()->private_data); }

CServedContainer* FileAt(const char* path) {
  if (path[0] != '/' || std::strchr(path + 1, '/')) return nullptr;
  MountState& state = State();
  const MountedFile* file = state.table->Find(path + 1);
  return file ? state.served[static_cast<size_t>(file - state.table->Files().data())].get() : nullptr;
}

void ReportChange(const CServedContainer& served, CServedContainer::Opened opened) {
  MountState& state = State();
  std::lock_guard<std::mutex> lock(state.consoleLock);
  if (opened == CServedContainer::Opened::kOpenFailed) {
    Report(*state.console, served.File().container, OpenFailure(served.OpenError(), served.File().container));
    return;
  }
  bool readable = opened == CServedContainer::Opened::kChanged;
  Report(*state.console, served.File().container,
         Text(readable ? Message::kContainerChanged : Message::kContainerChangedUnreadable));
}

void FillAttributes(struct stat* info, CServedContainer* served) {
  const MountState& state = State();
  std::memset(info, 0, sizeof *info);
  info->st_uid = state.uid;
  info->st_gid = state.gid;
  info->st_atim = info->st_mtim = info->st_ctim = state.mounted;
  if (!served) {
    info->st_mode = S_IFDIR | 0555;
    info->st_nlink = 2;
    return;
  }
  info->st_mode = S_IFREG | 0444;
  info->st_nlink = 1;
  info->st_size = static_cast<off_t>(served->PlainSize());
  info->st_blocks = (info->st_size + 511) / 512;
  struct stat container;
  if (stat(served->ReachablePath().c_str(), &container) == 0) {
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
  CServedContainer* served = FileAt(path);
  if (!served) return -ENOENT;
  FillAttributes(info, served);
  return 0;
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOTDIR;
  fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  for (const auto& file : State().table->Files()) fill(buffer, file.name.c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

// The kernel keeps what it has read of a file from one open to the next, unless its container
// changed since the last open.
int Open(const char* path, fuse_file_info* info) {
  CServedContainer* served = FileAt(path);
  if (!served) return -ENOENT;
  if ((info->flags & O_ACCMODE) != O_RDONLY || (info->flags & O_TRUNC)) return -EROFS;
  CServedContainer::Opened opened;
  CContainerReader* reader = served->Open(&opened);
  if (opened != CServedContainer::Opened::kSame) ReportChange(*served, opened);
  if (!reader) return opened == CServedContainer::Opened::kOpenFailed ? -EMFILE : -EIO;
  info->fh = reinterpret_cast<uint64_t>(reader);
  info->keep_cache = opened == CServedContainer::Opened::kSame;
  return 0;
}

int Release(const char* path, fuse_file_info* info) {
  if (!path) return 0;
  if (CServedContainer* served = FileAt(path)) served->Close(reinterpret_cast<CContainerReader*>(info->fh));
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
  auto* reader = reinterpret_cast<CContainerReader*>(info->fh);
  if (offset < 0) return -EINVAL;
  uint32_t done = 0;
  if (!reader->Read(static_cast<uint64_t>(offset), buffer, static_cast<uint32_t>(size), &done)) return -EIO;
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

constexpr unsigned kMaxRead = 1 << 20;  // the largest request FUSE takes in (256 pages)

// Requests as large as the kernel makes them; the mount option max_read says the same.
// Attributes are never kept: a file's size comes from its container's current reader, which an
// open replaces when the container changed, and the kernel reads no further than the size it
// holds. A size kept from a moment the container could not be read (0) would make the next
// open of the container's new version read as empty until the size timed out.
void* Init(fuse_conn_info* connection, fuse_config* config) {
  connection->max_read = kMaxRead;
  config->attr_timeout = 0;
  return fuse_get_context()->private_data;
}

fuse_operations Operations() {
  fuse_operations operations;
  std::memset(&operations, 0, sizeof operations);
  operations.init = Init;
  operations.getattr = GetAttributes;
  operations.readdir = ReadFolder;
  operations.open = Open;
  operations.read = Read;
  operations.release = Release;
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
  const char* argv[] = {"zlv", "-o", "ro,default_permissions,fsname=zlv,subtype=zlv,max_read=1048576"};
  fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(argv));
  struct fuse* fileSystem = fuse_new(&args, &operations, sizeof operations, state);
  fuse_opt_free_args(&args);
  return fileSystem;
}

// One thread serves every request. A file read from start to end reaches us one read-ahead
// window at a time, each sent only once the reader has used the one before, so a second thread
// would only wait; and a waiting thread is what the kernel wakes, where the one that just
// replied is already at hand for the next request. Each request's reply buffer comes from the
// allocator, which is told to keep freed buffers of up to a request's size for the next request
// rather than give them back to the system and fault them in again.
int Loop(struct fuse* fileSystem) {
  mallopt(M_MMAP_THRESHOLD, 2 * kMaxRead);
  mallopt(M_TRIM_THRESHOLD, 8 * kMaxRead);
  return fuse_loop(fileSystem);
}

}  // namespace

bool MountAvailable() { return true; }

int ServeMount(const CMountTable& table, const std::u16string& mountPoint, bool background, bool quiet,
               CConsole& console) {
  MountState state{&table, {}, getuid(), getgid(), {}, &console, {}};
  for (const auto& file : table.Files()) state.served.push_back(std::make_unique<CServedContainer>(file));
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
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(number, SIG_DFL);
  fuse_session* session = fuse_get_session(fileSystem);
  fuse_set_signal_handlers(session);
  for (const auto& file : table.Files())
    if (!quiet) console.Output(mountPoint + u"/" + platform::Utf8ToUtf16(file.name));
  if (!background) Report(console, mountPoint, Text(Message::kMounted));
  // The loop gives the number of the signal that ended it, which is a clean end too.
  int status = fuse_daemonize(background ? 0 : 1) != 0 || Loop(fileSystem) < 0 ? 1 : 0;
  fuse_remove_signal_handlers(session);
  fuse_unmount(fileSystem);
  fuse_destroy(fileSystem);
  if (!background) Report(console, mountPoint, Text(Message::kUnmounted));
  return status;
}
