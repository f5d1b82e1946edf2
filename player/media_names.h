#pragma once
// The names the player plug-in shows and hands on. To the system's media framework it tells,
// of the file a container holds, a URL and origin name made of its stored name, by which a
// media handler is chosen, and a content type from the name's extension; both come from the
// container and so are outside input. To the user it shows the container's own file name.
#include <string>

// The stored name reduced to its last part, so that no folder, drive or other location a
// crafted container might carry reaches a handler as a place to look at.
std::u16string StoredMediaUrl(const std::u16string& storedName);

// The MIME type of a media file name's extension (case ignored), or empty when unknown.
std::u16string StoredMediaContentType(const std::u16string& storedName);

// The file name at the end of a container's URL as a player gives it: a path, or a file: URL
// whose %XX escapes stand for UTF-8 bytes.
std::u16string ContainerFileName(const std::u16string& url);
