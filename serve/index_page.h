#pragma once
// The index page of zlv serve: plain HTML, no script, one entry per file with its stored name,
// its plain size and a <video> element that plays it, so that a phone or TV browser can play
// at once. Links carry the token, so the page works at /TOKEN and /TOKEN/ alike.
#include <cstdint>
#include <string>

#include "serve/http_decision.h"

std::string IndexPage(const ServedSite& site);
// A size as people read it: "0 bytes", "999 bytes", "1.5 KiB", "700.0 MiB", "1.2 GiB".
std::string SizeText(uint64_t size);
