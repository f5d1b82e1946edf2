#pragma once
// How every writer of the request's output folder stores it: without its trailing run of "\",
// and then without its trailing run of "/". Backslashes go first, so D:\out\/ keeps the
// backslash before the slash (D:\out\), and a bare drive's C:\ becomes C:.
#include <string>

std::u16string TrimOutputFolder(const std::u16string& folder);
