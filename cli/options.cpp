/*
 * Turns the argument list into a ZlvOptions record in one pass from left to right. ParseOptions
 * hands dashed arguments to ParseLong or ParseShort, which look the option up in kOptionSpecs,
 * take its value from the same or the next argument and let Apply convert and store it; the
 * remaining words become the command and its files. Rules that depend on the command wait for
 * CheckCombination at the end, since options may stand before the command word. Failures end in
 * Fail, and its false travels up while fields already stored stay as they are.
 */
#include "cli/options.h"

#include "cli/messages.h"

namespace {

enum class Takes { kNothing, kValue };

struct OptionSpec {
  const char16_t* longName;  // without the dashes
  char16_t shortName;        // 0 when there is none
  Takes takes;
};

// An entry here only makes an option recognised. Apply matches it again by its long name and
// returns true for a name it has no branch for, so a new entry without a branch there would be
// accepted and do nothing.
const OptionSpec kOptionSpecs[] = {
    {u"output", u'o', Takes::kValue},       {u"password-file", 0, Takes::kValue},
    {u"new-password-file", 0, Takes::kValue}, {u"codepage", 0, Takes::kValue},
    {u"overwrite", 0, Takes::kNothing},     {u"keep-both", 0, Takes::kNothing},
    {u"quiet", u'q', Takes::kNothing},      {u"help", u'h', Takes::kNothing},
    {u"version", 0, Takes::kNothing},       {u"offset", 0, Takes::kValue},
    {u"length", 0, Takes::kValue},          {u"background", 0, Takes::kNothing},
    {u"json", 0, Takes::kNothing},          {u"port", 0, Takes::kValue},
    {u"listen", 0, Takes::kValue},          {u"player", 0, Takes::kValue},
    {u"format", 0, Takes::kValue},          {u"cost", 0, Takes::kValue},
};

const OptionSpec* FindLong(const std::u16string& name) {
  for (const auto& option : kOptionSpecs)
    if (name == option.longName) return &option;
  return nullptr;
}

const OptionSpec* FindShort(char16_t name) {
  // The test against 0 keeps a NUL character in an argument from matching the options that have no
  // short name.
  for (const auto& option : kOptionSpecs)
    if (option.shortName != 0 && name == option.shortName) return &option;
  return nullptr;
}

// Returns false so that a caller can store the reason and give up in one statement.
bool Fail(std::u16string* error, Message message, const std::u16string& detail = std::u16string()) {
  *error = Format(message, {detail});
  return false;
}

// A code page is a number from 1 to 65535, written in decimal digits only.
bool ParseCodePage(const std::u16string& text, uint32_t* codePage) {
  // Five digits at most keep the sum below 100000, so value cannot overflow before the range test.
  // Leading zeros count towards the five.
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  if (value == 0 || value > 65535) return false;
  *codePage = value;
  return true;
}

// A byte count or position: decimal digits only, below 2^64 - 1.
bool ParseByteCount(const std::u16string& text, uint64_t* value) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t result = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    uint64_t digit = c - u'0';
    // Tests before multiplying, so that result never wraps and never reaches UINT64_MAX, which
    // ZlvOptions keeps for "to the end". With result at 1844674407370955161, digit 4 gives the
    // bound 1844674407370955161 and passes, making 18446744073709551614; digit 5 lowers the bound
    // to 1844674407370955160 and is refused.
    if (result > (UINT64_MAX - 1 - digit) / 10) return false;
    result = result * 10 + digit;
  }
  *value = result;
  return true;
}

// A port is a number from 1 to 65535, written in decimal digits only.
bool ParsePort(const std::u16string& text, uint16_t* port) {
  uint32_t value = 0;
  // The range is the same as a code page's, so the digits are read there, and the cast to 16 bits
  // loses nothing.
  if (!ParseCodePage(text, &value)) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

// A password hash's cost: "t,m,p" in decimal, within the limits every reader enforces.
bool ParseCost(const std::u16string& text, Argon2Cost* cost) {
  uint64_t parts[3] = {};
  size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    // The third part runs to the end of the text, so a further comma falls inside it and is
    // refused as a non-digit. For "3,65536,4" the parts start at 0, 2 and 8 and end at 1, 7 and 9.
    // At most seven digits each keep the parts within 32 bits for the casts below.
    size_t comma = k < 2 ? text.find(u',', start) : text.size();
    if (comma == std::u16string::npos || comma - start > 7 || !ParseByteCount(text.substr(start, comma - start), &parts[k]))
      return false;
    start = comma + 1;
  }
  Argon2Cost parsed = {static_cast<uint32_t>(parts[0]), static_cast<uint32_t>(parts[1]), static_cast<uint32_t>(parts[2])};
  if (!CostWithinLimits(parsed)) return false;
  *cost = parsed;
  return true;
}

bool Apply(const OptionSpec& option, const std::u16string& value, ZlvOptions* options, std::u16string* error) {
  std::u16string name = option.longName;
  // Refuses "--output=" and an empty next argument alike. Because of this an empty string in
  // ZlvOptions can only mean that the option was not given, which CheckCombination relies on.
  if (option.takes == Takes::kValue && value.empty()) return Fail(error, Message::kMissingArgument, u"--" + name);
  // In the branches that also parse, success makes the condition false; control then runs past the
  // remaining names, none of which match, to the final return true.
  if (name == u"output") options->outputFolder = value;
  else if (name == u"password-file") options->passwordFile = value;
  else if (name == u"new-password-file") options->newPasswordFile = value;
  else if (name == u"codepage" && !ParseCodePage(value, &options->codePage))
    return Fail(error, Message::kBadCodePage, value);
  else if (name == u"offset" && !ParseByteCount(value, &options->offset))
    return Fail(error, Message::kBadByteCount, value);
  else if (name == u"length" && !ParseByteCount(value, &options->length))
    return Fail(error, Message::kBadByteCount, value);
  else if (name == u"port" && !ParsePort(value, &options->port))
    return Fail(error, Message::kBadPort, value);
  else if (name == u"format") {
    if (value != u"1" && value != u"2") return Fail(error, Message::kBadFormat, value);
    options->format = value == u"1" ? 1 : 2;
  } else if (name == u"cost") {
    if (!ParseCost(value, &options->cost)) return Fail(error, Message::kBadCost, value);
    options->costGiven = true;
  } else if (name == u"listen") options->listen = value;
  else if (name == u"player") options->player = value;
  else if (name == u"background") options->background = true;
  else if (name == u"overwrite") options->overwrite = true;
  else if (name == u"keep-both") options->keepBoth = true;
  else if (name == u"quiet") options->quiet = true;
  else if (name == u"help") options->help = true;
  else if (name == u"version") options->version = true;
  else if (name == u"json") options->json = true;
  return true;
}

// "--name", "--name=value" or "--name value".
bool ParseLong(const std::vector<std::u16string>& args, size_t* i, ZlvOptions* options, std::u16string* error) {
  const std::u16string& arg = args[*i];
  size_t equals = arg.find(u'=');
  // Only the first "=" separates, so "--output=a=b" has equals at 8, the name "output" and the
  // value "a=b".
  std::u16string name = arg.substr(2, equals == std::u16string::npos ? std::u16string::npos : equals - 2);
  const OptionSpec* option = FindLong(name);
  // The message shows the argument up to the "=", without the value.
  if (!option) return Fail(error, Message::kUnknownOption, arg.substr(0, equals));
  if (option->takes == Takes::kNothing) {
    if (equals != std::u16string::npos) return Fail(error, Message::kUnexpectedArgument, u"--" + name);
    return Apply(*option, std::u16string(), options, error);
  }
  if (equals != std::u16string::npos) return Apply(*option, arg.substr(equals + 1), options, error);
  if (*i + 1 >= args.size()) return Fail(error, Message::kMissingArgument, u"--" + name);
  // Moves the caller's index onto the value, so that the loop in ParseOptions does not see it as
  // an argument of its own. The value is taken as it stands, even when it begins with a dash.
  return Apply(*option, args[++*i], options, error);
}

// "-q", "-qh", "-o DIR", "-oDIR", "-qo DIR".
bool ParseShort(const std::vector<std::u16string>& args, size_t* i, ZlvOptions* options, std::u16string* error) {
  const std::u16string& arg = args[*i];
  // Flags are applied one by one until a letter that takes a value, which claims the rest of the
  // argument or, when nothing follows it, the next one. "-qoDIR" sets quiet and then the output
  // folder "DIR"; an "=" after a short option is part of the value.
  for (size_t k = 1; k < arg.size(); ++k) {
    const OptionSpec* option = FindShort(arg[k]);
    if (!option) return Fail(error, Message::kUnknownOption, std::u16string(u"-") + arg[k]);
    if (option->takes == Takes::kNothing) {
      if (!Apply(*option, std::u16string(), options, error)) return false;
      continue;
    }
    if (k + 1 < arg.size()) return Apply(*option, arg.substr(k + 1), options, error);
    if (*i + 1 >= args.size()) return Fail(error, Message::kMissingArgument, std::u16string(u"-") + arg[k]);
    return Apply(*option, args[++*i], options, error);
  }
  return true;
}

bool ParseCommand(const std::u16string& word, ZlvCommand* command) {
  static const struct { const char16_t* word; ZlvCommand command; } kCommands[] = {
      {u"encrypt", ZlvCommand::kEncrypt}, {u"decrypt", ZlvCommand::kDecrypt}, {u"passwd", ZlvCommand::kPasswd},
      {u"info", ZlvCommand::kInfo},       {u"check", ZlvCommand::kCheck},     {u"cat", ZlvCommand::kCat},
      {u"mount", ZlvCommand::kMount},     {u"serve", ZlvCommand::kServe},     {u"play", ZlvCommand::kPlay},
      {u"convert", ZlvCommand::kConvert},
  };
  for (const auto& entry : kCommands) {
    if (word == entry.word) {
      *command = entry.command;
      return true;
    }
  }
  return false;
}

// Options that make no sense for the command are refused rather than ignored.
bool CheckCombination(const ZlvOptions& options, std::u16string* error) {
  bool batch = options.command == ZlvCommand::kEncrypt || options.command == ZlvCommand::kDecrypt;
  bool mount = options.command == ZlvCommand::kMount, cat = options.command == ZlvCommand::kCat;
  // Most tests below compare a field with its default to see whether the option was given. That
  // works for --length because ParseByteCount never yields UINT64_MAX, and for --port and --format
  // because 0 is refused as their value.
  if (options.overwrite && options.keepBoth) return Fail(error, Message::kBothAnswers);
  // For mount the folder is the mount point, which ParseOptions has already copied from here.
  if (!batch && !mount && !options.outputFolder.empty()) return Fail(error, Message::kOptionNotForCommand, u"--output");
  if (!cat && options.offset != 0) return Fail(error, Message::kOptionNotForCommand, u"--offset");
  if (!cat && options.length != UINT64_MAX) return Fail(error, Message::kOptionNotForCommand, u"--length");
  if (!mount && options.background) return Fail(error, Message::kOptionNotForCommand, u"--background");
  bool serve = options.command == ZlvCommand::kServe, play = options.command == ZlvCommand::kPlay;
  if (!serve && !play && options.port != 0) return Fail(error, Message::kOptionNotForCommand, u"--port");
  if (!serve && !options.listen.empty()) return Fail(error, Message::kOptionNotForCommand, u"--listen");
  if (!play && !options.player.empty()) return Fail(error, Message::kOptionNotForCommand, u"--player");
  if (play && options.files.size() != 1) return Fail(error, Message::kPlayOneContainer);
  if (cat && options.files.size() != 1) return Fail(error, Message::kCatOneContainer);
  // ParseOptions found at least one word, but without --output it took the last one as the mount
  // point: "mount a" arrives here with no files.
  if (mount && options.files.empty()) return Fail(error, Message::kMountNeedsContainers);
  if (!batch && options.overwrite) return Fail(error, Message::kOptionNotForCommand, u"--overwrite");
  if (!batch && options.keepBoth) return Fail(error, Message::kOptionNotForCommand, u"--keep-both");
  const bool convert = options.command == ZlvCommand::kConvert;
  if (options.command != ZlvCommand::kPasswd && !convert && !options.newPasswordFile.empty())
    return Fail(error, Message::kOptionNotForCommand, u"--new-password-file");
  if (options.command != ZlvCommand::kInfo && options.json)
    return Fail(error, Message::kOptionNotForCommand, u"--json");
  if (options.command == ZlvCommand::kInfo && !options.passwordFile.empty())
    return Fail(error, Message::kOptionNotForCommand, u"--password-file");
  // Each password source is read from its beginning, and standard input can supply only one of
  // them.
  if (options.passwordFile == u"-" && options.newPasswordFile == u"-") return Fail(error, Message::kStdinTwice);
  const bool encrypt = options.command == ZlvCommand::kEncrypt;
  if (!encrypt && !convert && options.format != 0) return Fail(error, Message::kOptionNotForCommand, u"--format");
  if (convert && options.format == 0) return Fail(error, Message::kConvertNeedsFormat);
  // For encrypt and convert the cost needs --format 2 to be given explicitly. passwd is let
  // through because the options alone do not tell which format its containers have.
  if (options.costGiven && !((encrypt || convert) && options.format == 2) && options.command != ZlvCommand::kPasswd)
    return Fail(error, Message::kCostNeedsFormat2);
  return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::u16string>& args, ZlvOptions* options, std::u16string* error) {
  std::vector<std::u16string> words;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    // A lone "-" and an empty argument count as words. After "--" everything does, so a file whose
    // name begins with a dash can be given.
    if (optionsEnded || arg.size() < 2 || arg[0] != u'-') {
      words.push_back(arg);
    } else if (arg == u"--") {
      optionsEnded = true;
    } else if (arg[1] == u'-') {
      if (!ParseLong(args, &i, options, error)) return false;
    } else if (!ParseShort(args, &i, options, error)) {
      return false;
    }
  }
  // Comes before the command is looked at, so help works with no command or an unknown one. A bad
  // option anywhere in the arguments has already failed by now.
  if (options->help || options->version) return true;
  if (words.empty()) return Fail(error, Message::kMissingCommand);
  if (!ParseCommand(words[0], &options->command)) return Fail(error, Message::kUnknownCommand, words[0]);
  options->files.assign(words.begin() + 1, words.end());
  if (options->files.empty()) return Fail(error, Message::kNoFiles);
  // With --output every word names a container; without it the last one is the mount point, so
  // "mount a b dir" leaves the files a and b. This has to happen before CheckCombination counts
  // the files.
  if (options->command == ZlvCommand::kMount) {
    options->mountPoint = options->outputFolder;
    if (options->mountPoint.empty()) {
      options->mountPoint = options->files.back();
      options->files.pop_back();
    }
  }
  return CheckCombination(*options, error);
}
