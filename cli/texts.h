#pragma once
// The texts zlv shows. Where the desktop program meets the same situation its own texts are
// used as they stand; the others are zlv's own, in the same language.

namespace texts {

// Password prompts, as the password dialogs label their fields.
constexpr char16_t kEnterPassword[] = u"输入密码：";
constexpr char16_t kRepeatPassword[] = u"再次输入：";
constexpr char16_t kPassword[] = u"密码：";
constexpr char16_t kOldPassword[] = u"原密码：";
constexpr char16_t kNewPassword[] = u"新密码：";
constexpr char16_t kFilePassword[] = u"文件密码：";
constexpr char16_t kFileName[] = u"文 件 名：";
constexpr char16_t kDecryptCaption[] = u"ZelVOR 解密文件";

// Per-container results, as the change-password command writes them into a row.
constexpr char16_t kDone[] = u"完成";
constexpr char16_t kWrongPassword[] = u"密码错误";
constexpr char16_t kOpenFailed[] = u"打开失败";
constexpr char16_t kPasswordRight[] = u"密码正确";
constexpr char16_t kKeySizeUnsupported[] = u"不支持这个文件的密钥长度";

// zlv cat and zlv mount.
constexpr char16_t kOffsetPastEnd[] = u"--offset 超出了原文件的大小：";
constexpr char16_t kCatToTerminal[] = u"不把原文件的字节写到终端上";
constexpr char16_t kCatToTerminalHint[] = u"把输出接到播放器或文件：zlv cat ... | mpv -";
constexpr char16_t kLeftOut[] = u"该文件不挂载";
constexpr char16_t kNothingToMount[] = u"没有可以挂载的文件";
constexpr char16_t kMountUnavailable[] = u"这个 zlv 构建时没有 FUSE 3，不能挂载";
constexpr char16_t kMountPointUnusable[] = u"挂载点不是文件夹";
constexpr char16_t kMountFailed[] = u"挂载失败";
constexpr char16_t kMounted[] = u"已挂载，按 Ctrl+C 卸载";
constexpr char16_t kUnmounted[] = u"已卸载";

// zlv info.
constexpr char16_t kInfoStoredName[] = u"  原文件名：";
constexpr char16_t kInfoPlainSize[] = u"  原文件大小：";
constexpr char16_t kInfoFileSize[] = u"  加密文件大小：";
constexpr char16_t kInfoBytes[] = u" 字节";

// Batch questions and results on the terminal.
constexpr char16_t kOverwriteChoices[] = u" [y 覆盖 / n 保留两者 / c 取消] ";
constexpr char16_t kPasswordChoices[] = u"重试 r / 跳过 s / 取消 c：";
constexpr char16_t kExistsIgnored[] = u"文件已经存在，该文件将会被忽略";
constexpr char16_t kExistsHint[] = u"用 --overwrite 覆盖它，或用 --keep-both 另起一个名字";
constexpr char16_t kWrongPasswordIgnored[] = u"密码错误，该文件将会被忽略";
constexpr char16_t kCancelled[] = u"已取消";
constexpr char16_t kInterrupted[] = u"已中断";

// Usage errors.
constexpr char16_t kUnknownOption[] = u"未知选项：";
constexpr char16_t kMissingArgument[] = u"选项缺少参数：";
constexpr char16_t kUnexpectedArgument[] = u"选项不带参数：";
constexpr char16_t kMissingCommand[] = u"缺少命令";
constexpr char16_t kUnknownCommand[] = u"未知命令：";
constexpr char16_t kNoFiles[] = u"没有指定文件";
constexpr char16_t kBothAnswers[] = u"--overwrite 和 --keep-both 不能同时使用";
constexpr char16_t kOptionNotForCommand[] = u"这个命令不接受选项：";
constexpr char16_t kBadCodePage[] = u"代码页无效：";
constexpr char16_t kCodePageUnusable[] = u"无法使用代码页：";
constexpr char16_t kStdinTwice[] = u"两个密码文件不能都是标准输入";
constexpr char16_t kHelpHint[] = u"运行 zlv --help 查看用法";
constexpr char16_t kNoPassword[] = u"没有终端可以询问密码";
constexpr char16_t kNoPasswordHint[] = u"用 --password-file 文件 给出密码（- 表示标准输入）";
constexpr char16_t kNoNewPasswordHint[] = u"用 --new-password-file 文件 给出新密码";
constexpr char16_t kNotAFolder[] = u"文件夹不存在";
constexpr char16_t kBadByteCount[] = u"不是有效的字节数：";
constexpr char16_t kCatOneContainer[] = u"cat 只接受一个加密文件";
constexpr char16_t kMountNeedsContainers[] = u"mount 需要加密文件和挂载点";

// Password files.
constexpr char16_t kStandardInput[] = u"标准输入";
constexpr char16_t kPasswordFileUnreadable[] = u"无法读取密码文件";
constexpr char16_t kPasswordFileEmpty[] = u"密码文件是空的";
constexpr char16_t kPasswordFileNotUtf8[] = u"密码文件的第一行不是有效的 UTF-8";
constexpr char16_t kPasswordFileNul[] = u"密码文件的第一行含有空字符";
constexpr char16_t kPasswordFileTooLong[] = u"密码文件的第一行太长";

}  // namespace texts
