#pragma once
// What zelvor.exe play tells the user, in the program's words.
#include <cstdint>
#include <string>

constexpr char16_t kPlayingTitle[] = u"正在播放";
constexpr char16_t kNothingToPlay[] = u"没有可以播放的加密文件。";
constexpr char16_t kCannotListen[] = u"无法在本机打开播放用的端口：";
constexpr char16_t kNoPlayer[] = u"找不到可以打开该链接的播放程序或浏览器，请复制链接后粘贴到播放器中。";
constexpr char16_t kBrowserStarted[] = u"没有为该类型登记的播放程序，已在浏览器中打开。";
constexpr char16_t kPlayerStarted[] = u"已启动播放程序：";
constexpr char16_t kStopNote[] = u"播放程序退出并且一段时间没有请求后，将自动停止。";

// Why a container could not be opened, for the system's error code; the path goes first.
std::u16string OpenFailureText(const std::u16string& path, uint32_t errorCode);
