/*
 * Holds the whole --help screen twice, as one literal per language, and hands out the one asked
 * for. RunZlv reaches it through ShowUsage in cli/zlv.cpp, which passes the current language, cuts
 * the returned text at its newlines and prints one line at a time. The text is typed out, not
 * built from the option parser or from the code that sets defaults and exit statuses, so a change
 * there has to be copied by hand into both literals. Nothing compares the two, so a line added to
 * one only is simply absent from the other.
 */
#include "cli/usage_text.h"

namespace {

// A raw literal: quotes, backslashes and line breaks stand as typed, but a closing parenthesis
// directly followed by a double quote would end it early. The text starts right after the opening
// parenthesis and stops without a final newline, because ShowUsage prints whatever follows the
// last newline as a line of its own; a newline before the end would add an empty line to the help.
// Some figures repeat what code decides elsewhere: format 1 as the default is the fallback in
// RunEncryptOrDecrypt, and statuses 0, 1, 2 and 130 are those ExitStatus returns.
constexpr char16_t kEnglish[] = uR"(zlv - protect media files with a password

Usage:
    zlv encrypt [options] FILE...        encrypt files into .zlv containers
    zlv decrypt [options] CONTAINER...   turn containers back into their files
    zlv passwd  [options] CONTAINER...   change the password in place
    zlv info    [options] CONTAINER...   header fields, stored name, plain size; no password
    zlv check   [options] CONTAINER...   test a password; writes nothing
    zlv cat     [options] CONTAINER      the plain bytes (or a range) to standard output, for pipes
    zlv mount   [options] CONTAINER... MOUNTPOINT
                                         a read-only folder showing each container as its plain
                                         file, deciphered as it is read (Linux, FUSE 3)
    zlv serve   [options] CONTAINER...|FOLDER...
                                         serve containers over HTTP with seeking, for any
                                         player or browser; on this machine only by default
    zlv play    [options] CONTAINER      serve one container and start a player on it
    zlv convert --format 1|2 [options] CONTAINER...
                                         rewrite containers in the other format, in place

Options:
    -o, --output FOLDER        one folder for all outputs; without it each goes beside its input
    --password-file FILE       the password is the file's first line (UTF-8, without its line
                               end); "-" reads standard input
    --new-password-file FILE   the new password, for passwd and convert
    --format 1|2               encrypt, convert: the container format; 1 (the default) opens
                               everywhere, 2 is the strong one (Argon2id, AES-256-GCM) that
                               older readers cannot open
    --cost t,m,p               format 2: Argon2id passes, memory in KiB, lanes (default 3,65536,4)
    --codepage N               the ANSI code page of passwords and stored names, e.g. 936;
                               default: the system's (on Linux ZELVOR_CODEPAGE, else the locale's)
    --overwrite                an existing output is overwritten
    --keep-both                an existing output stays; the new one gets a numbered name a(1).avi
    --json                     info: one JSON object per line and container, for scripts
    --offset N, --length N     cat: start at plain byte N / give at most N bytes
    --background               mount: detach once mounted; unmount with fusermount3 -u MOUNTPOINT
    --port N                   serve, play: listen on port N (default: a free one)
    --listen ADDR[:PORT]       serve: listen on another address, e.g. 0.0.0.0:8080 for the home
                               network; anyone who reaches it and has a link can watch
    --player CMD               play: the player to start; default: ZLV_PLAYER, else mpv or vlc,
                               else what the desktop opens the link with
    -q, --quiet                no progress and no results; only messages
    -h, --help                 show this help
    --version                  show the version and the cipher path in use

A password is never taken from the command line. Without --password-file it is asked on the
terminal without echo (a new one twice). A container the password does not open is asked for
again; an empty line offers retry, skip or cancel. Without a terminal nothing is asked: an
existing output fails its file unless --overwrite or --keep-both is given, and a container the
password does not open is skipped. Ctrl+C cancels: the current output is deleted, earlier ones
stay; so do SIGTERM, SIGHUP and SIGQUIT. Outputs are written as NAME.partial and take their
name only when complete. info, check, decrypt, cat and mount also work on read-only containers; passwd needs write
access.

zlv speaks English or Chinese: the first of LC_ALL, LC_MESSAGES and LANG that is set chooses
(zh... for Chinese); on Windows the user's display language.

Exit status:
    0     every file succeeded
    1     a file failed, was skipped or was not reached
    2     usage error: bad options, no password to be had, unreadable password file; nothing done
    130   interrupted by Ctrl+C; 128+n after signal n (SIGHUP 129, SIGQUIT 131, SIGTERM 143)

Examples:
    zlv encrypt movie.avi                         # asks for the password twice; writes movie.avi.zlv
    zlv encrypt --password-file pw.txt -o vault *.avi
    zlv decrypt --password-file pw.txt -o restored vault/*.zlv
    zlv passwd --password-file old.txt --new-password-file new.txt vault/*.zlv
    zlv info --json vault/*.zlv
    zlv check --codepage 936 --password-file pw.txt vault/movie.avi.zlv
    zlv cat --password-file pw.txt vault/movie.avi.zlv | mpv -
    zlv mount --password-file pw.txt vault/*.zlv ~/watch      # Ctrl+C unmounts
    zlv serve --password-file pw.txt vault                    # prints the links; Ctrl+C stops
    zlv play vault/movie.avi.zlv                              # asks the password, starts mpv)";

// The same sections and commands in the same order as the English text, so the two can be compared
// side by side. The columns are padded for a terminal that draws a Chinese character two cells
// wide, not by counting characters: in the encrypt and decrypt lines the description starts at
// cell 39 in both, though it comes after 35 characters in the first and 33 in the second. An
// editor that aligns by character count would spoil this. Command names, option names, environment
// variables and signal names stay in Latin letters, since they are typed or matched as they are.
constexpr char16_t kChinese[] = uR"(zlv - 用密码保护媒体文件

用法：
    zlv encrypt [选项] 文件...         加密成 .zlv 加密文件
    zlv decrypt [选项] 加密文件...     解密，还原出原文件
    zlv passwd  [选项] 加密文件...     就地修改密码
    zlv info    [选项] 加密文件...     文件头、原文件名、原文件大小；不要密码
    zlv check   [选项] 加密文件...     检查密码，不写任何文件
    zlv cat     [选项] 加密文件        原文件的字节（或一段）写到标准输出，用于管道
    zlv mount   [选项] 加密文件... 挂载点
                                       只读挂载：每个加密文件显示为它的原文件，读时解密
                                       （Linux，FUSE 3）
    zlv serve   [选项] 加密文件...|文件夹...
                                       通过 HTTP 提供加密文件（可以拖动进度），任何播放器或
                                       浏览器都能播放；默认只在本机
    zlv play    [选项] 加密文件        提供一个加密文件，并在它上面启动播放器
    zlv convert --format 1|2 [选项] 加密文件...
                                       把加密文件原地改写为另一种格式

选项：
    -o, --output 文件夹          所有输出放进这个文件夹；默认放在各自的输入文件旁边
    --password-file 文件         密码是文件的第一行（UTF-8，不含行尾）；"-" 读标准输入
    --new-password-file 文件     passwd 和 convert 的新密码
    --format 1|2                 encrypt、convert：加密文件的格式；1（默认）到处都能打开，
                                 2 为加强格式（Argon2id、AES-256-GCM），旧版本无法打开
    --cost t,m,p                 格式 2：Argon2id 的轮数、内存（KiB）、并行数（默认 3,65536,4）
    --codepage N                 密码和原文件名所用的 ANSI 代码页，例如 936；默认为系统的
                                 （Linux 上是 ZELVOR_CODEPAGE，否则为 locale 所指的）
    --overwrite                  输出文件已经存在时覆盖它
    --keep-both                  输出文件已经存在时保留它，新文件另起名字 a(1).avi
    --json                       info：每个加密文件输出一行 JSON 对象，供脚本使用
    --offset N, --length N       cat：从原文件的第 N 个字节开始 / 最多 N 个字节
    --background                 mount：挂载好后转入后台；用 fusermount3 -u 挂载点 卸载
    --port N                     serve、play：监听端口 N（默认：任一空闲端口）
    --listen 地址[:端口]         serve：监听别的地址，例如家庭网络用 0.0.0.0:8080；
                                 任何能访问它并拿到链接的人都能观看
    --player 命令                play：要启动的播放器；默认为 ZLV_PLAYER，否则 mpv 或 vlc，
                                 否则桌面打开链接所用的程序
    -q, --quiet                  不显示进度和结果，只显示消息
    -h, --help                   显示本帮助
    --version                    显示版本和所用的加密引擎

密码从不写在命令行上。没有 --password-file 时在终端上询问（不回显，新密码输入两次）。
加密文件的密码不对时，终端上会再次询问；空行可以选择重试、跳过或取消。
没有终端时什么也不问：已经存在的输出文件使该文件失败（除非给出 --overwrite 或 --keep-both），
打不开的加密文件被跳过。Ctrl+C 取消：当前的输出文件被删除，之前完成的保留；SIGTERM、SIGHUP、
SIGQUIT 也一样。输出文件先写成 名称.partial，完成后才改为它的名字。
info、check、decrypt、cat 和 mount 也能处理只读的加密文件；passwd 需要写权限。

zlv 说英文或中文：LC_ALL、LC_MESSAGES、LANG 中第一个有值的决定（zh 开头为中文）；
Windows 上按用户的显示语言。

退出状态：
    0     全部文件成功
    1     有文件失败、被跳过或没有处理
    2     用法错误：选项不对、得不到密码、密码文件无法读取；什么也没做
    130   被 Ctrl+C 中断；被信号 n 中断时为 128+n（SIGHUP 129，SIGQUIT 131，SIGTERM 143）

例子：
    zlv encrypt 电影.avi                          # 询问两次密码，写出 电影.avi.zlv
    zlv encrypt --password-file 密码.txt -o 保险箱 *.avi
    zlv decrypt --password-file 密码.txt -o 还原 保险箱/*.zlv
    zlv passwd --password-file 旧.txt --new-password-file 新.txt 保险箱/*.zlv
    zlv info --json 保险箱/*.zlv
    zlv check --codepage 936 --password-file 密码.txt 保险箱/电影.avi.zlv
    zlv cat --password-file 密码.txt 保险箱/电影.avi.zlv | mpv -
    zlv mount --password-file 密码.txt 保险箱/*.zlv ~/观看      # Ctrl+C 卸载
    zlv serve --password-file 密码.txt 保险箱                   # 显示链接；Ctrl+C 停止
    zlv play 保险箱/电影.avi.zlv                                # 询问密码，启动 mpv)";

}  // namespace

// Only kChinese is tested, so any other value gets the English text and the result is never null.
// A language added to the enum would therefore show English help, with no error, until it has a
// literal and a branch here. The pointer refers to a constant with static lifetime: the caller
// must not free it and may keep it for the whole run. The text ends with a NUL, as every string
// literal does, which is what lets ShowUsage build its std::u16string from the bare pointer
// without being told a length.
const char16_t* UsageText(Language language) { return language == Language::kChinese ? kChinese : kEnglish; }
