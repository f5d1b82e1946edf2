#pragma once
// The texts a batch shows, as the user sees them in the dialogs, and the names the driver gives
// its messages, so that another front end can say the same in its own words.

// Titles
constexpr char16_t kEncryptingTitle[] = u"正在加密 ";  // followed by the source's file name
constexpr char16_t kDecryptingTitle[] = u"正在解密 ";
constexpr char16_t kDiskErrorTitle[] = u"磁盘错误";

// Messages about one file; the batch goes on with the next file.
constexpr char16_t kCannotReadSource[] = u"文件不存在或无法读取，该文件将会被忽略";
constexpr char16_t kOutputExists[] = u"文件已经存在，是否进行覆盖";
constexpr char16_t kCannotOverwrite[] = u"覆盖文件失败，该文件将会被忽略";
constexpr char16_t kCannotPrepareJob[] = u"创建Process或线程失败,该文件将会被忽略";

// A job failed: the batch ends.
constexpr char16_t kDiskFull[] = u"磁盘空间不足";
constexpr char16_t kDiskWriteError[] = u"磁盘写入错误";
// The source ended before all its data were read (it shrank while it was read, or a container
// is cut short).
constexpr char16_t kReadIncomplete[] = u"文件读取不完整";
// A strong container's chunk failed its check: the file was changed or damaged.
constexpr char16_t kContainerDamaged[] = u"文件已损坏，无法解密";

enum class BatchMessage {
  kCannotReadSource,
  kOutputExists,
  kCannotOverwrite,
  kCannotPrepareJob,
  kDiskFull,
  kDiskWriteError,
  kReadIncomplete,
  kContainerDamaged,
};

// The dialogs' text of a message.
inline const char16_t* BatchMessageText(BatchMessage message) {
  switch (message) {
    case BatchMessage::kCannotReadSource: return kCannotReadSource;
    case BatchMessage::kOutputExists: return kOutputExists;
    case BatchMessage::kCannotOverwrite: return kCannotOverwrite;
    case BatchMessage::kCannotPrepareJob: return kCannotPrepareJob;
    case BatchMessage::kDiskFull: return kDiskFull;
    case BatchMessage::kDiskWriteError: return kDiskWriteError;
    case BatchMessage::kReadIncomplete: return kReadIncomplete;
    case BatchMessage::kContainerDamaged: return kContainerDamaged;
  }
  return kDiskWriteError;
}
