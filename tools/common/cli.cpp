/*
 * Declares the options that the tools share on top of CLI11 and turns the outcome of a parse into
 * a TParseResult or a std::invalid_argument with one line. The Add functions attach validators
 * that run inside app.parse, so their texts come back to ParseCommandLine as CLI11 errors and are
 * thrown again from there. The options keep references to their targets, which must therefore
 * outlive the parse. CheckPictureFits stands apart, since it needs several finished values at
 * once.
 */
#include "cli.h"

#include <functional>
#include <limits>
#include <stdexcept>

#include "toolkit/integers.h"
#include "toolkit/quoting.h"
#include "version.h"

namespace rechtecke {

namespace {

// A value that is itself an option ("--png --summary") means the value is
// missing: an error message, or "" when it is fine.
std::string CheckNotAnOption(const std::string& value) {
  // The length test lets a bare "--" count as a value. A single dash passes too, so "-1" goes on
  // to the range check and gets the message that names the range.
  if (value.size() > 2 && value.starts_with("--")) {
    return "missing value (the next word " + Quoted(value) + " is an option)";
  }
  return {};
}

}  // namespace

std::int64_t ParseIntegerIn(const std::string& text, std::int64_t lo, std::int64_t hi) {
  const std::optional<std::int64_t> value = ParseInteger<std::int64_t>(text, lo, hi);
  if (!value) throw std::invalid_argument(IntegerExpected(text, lo, hi));
  return *value;
}

template <typename Int>
CLI::Option* AddInteger(CLI::App& app, const std::string& name, Int& target, std::int64_t lo,
                        std::int64_t hi, const std::string& help) {
  // The value is read by ParseInteger alone, never by CLI11's own
  // conversion (which takes "010" for octal 8).
  CLI::Option* option = app.add_option_function<std::string>(
      name,
      [&target, lo, hi](const std::string& value) {
        // The validator below has already accepted this text, so parsing it again does not throw.
        // The cast keeps the value only if lo..hi lies within Int, which the caller must see to.
        target = static_cast<Int>(ParseIntegerIn(value, lo, hi));
      },
      help);
  option->type_name("INT");
  // Lets a repeated option through CLI11, so that ParseCommandLine can count the repeats and
  // refuse them in its own words.
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  option->check(CLI::Validator(
      [lo, hi](std::string& value) -> std::string {
        // Comes before the number check; otherwise "--numbers --size" would be reported as a bad
        // integer and not as a missing value.
        if (std::string missing = CheckNotAnOption(value); !missing.empty()) return missing;
        try {
          ParseIntegerIn(value, lo, hi);
        } catch (const std::invalid_argument& e) {
          // A validator reports an error by returning its text, so the exception is turned into a
          // string here.
          return e.what();
        }
        return {};
      },
      ""));
  return option;
}

// The template's body is in this source file alone, so each integer type in use needs an
// instantiation here and the matching extern declaration in the header. Without one, a tool using
// that type does not link.
template CLI::Option* AddInteger<std::int32_t>(CLI::App&, const std::string&, std::int32_t&,
                                               std::int64_t, std::int64_t, const std::string&);
template CLI::Option* AddInteger<std::int64_t>(CLI::App&, const std::string&, std::int64_t&,
                                               std::int64_t, std::int64_t, const std::string&);
template CLI::Option* AddInteger<std::uint32_t>(CLI::App&, const std::string&, std::uint32_t&,
                                                std::int64_t, std::int64_t, const std::string&);

void AddParameters(CLI::App& app, TParameters& target) {
  for (const TParameterField& field : kParameters) {
    const TParameter& p = *field.Parameter;
    // The callback runs only for an option that was given, so the start value has to be in the
    // field beforehand.
    target.*field.Value = p.Start;
    AddInteger(app, p.Option, target.*field.Value, p.Min, p.Max,
               std::string(p.Help) + ", " + std::to_string(p.Min) + ".." + std::to_string(p.Max) +
                   " (" + std::to_string(p.Start) + ")");
  }
}

// Stores no start values, unlike AddParameters: the caller's variables must already hold the sizes
// that the help names as defaults.
void AddPictureSize(CLI::App& app, std::int32_t& width, std::int32_t& height) {
  const std::string most = std::to_string(kMaxPictureSide);
  AddInteger(app, "--width", width, 1, kMaxPictureSide,
             "picture width, 1.." + most + ", W - 2S >= 1 (" + std::to_string(kPictureWidth) + ")");
  AddInteger(
      app, "--height", height, 1, kMaxPictureSide,
      "picture height, 1.." + most + ", H - 2S >= 1 (" + std::to_string(kPictureHeight) + ")");
}

void CheckPictureFits(std::int32_t width, std::int32_t height, std::int32_t largestSize,
                      const std::string& sizeName) {
  // Doubled in 64 bits, so a large half side cannot overflow. For a largest size of 100 the side
  // is 200: a width of 201 leaves 1 and passes, 200 leaves 0 and throws.
  const std::int64_t side = 2 * std::int64_t{largestSize};
  const std::pair<const char*, std::int32_t> edges[] = {{"--width", width}, {"--height", height}};
  for (const auto& [option, value] : edges) {
    if (value - side < 1) {
      throw std::invalid_argument(std::string(option) + ": must exceed twice " + sizeName + " (" +
                                  std::to_string(side) + "), got " + std::to_string(value));
    }
  }
}

void AddMaxGenerations(CLI::App& app, std::int32_t& target) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
  AddInteger(app, "--max-generations", target, 1, kMost,
             "generations at most per run, 1.." + std::to_string(kMost) + " (" +
                 std::to_string(kDefaultMaxGenerations) + ")");
}

CLI::Option* AddText(CLI::App& app, const std::string& name, std::string& target,
                     const std::string& help, const std::string& expected) {
  CLI::Option* option = app.add_option(name, target, help);
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  option->check(CLI::Validator(
      [expected](std::string& value) -> std::string {
        if (value.empty()) return "expected " + expected + ", got ''";
        return CheckNotAnOption(value);
      },
      ""));
  return option;
}

TParseResult ParseCommandLine(CLI::App& app, std::vector<std::string> args) {
  // CLI11 takes the arguments last first.
  std::reverse(args.begin(), args.end());
  try {
    // CLI11 derives all the exceptions caught below from ParseError, so the handler for ParseError
    // has to stay last or it would take help and version for errors.
    app.parse(args);
  } catch (const CLI::CallForHelp&) {
    return TParseResult::kHelp;
  } catch (const CLI::CallForAllHelp&) {
    return TParseResult::kHelp;
  } catch (const CLI::CallForVersion&) {
    return TParseResult::kVersion;
  } catch (const CLI::ExtrasError& e) {
    // "The following argument(s) were not expected: Y X", the words in the
    // reversed order CLI11 was given: the first one the user typed is last.
    const std::string text = e.what();
    const auto colon = text.find(": ");
    const std::string words = colon == std::string::npos ? text : text.substr(colon + 2);
    const auto space = words.rfind(' ');
    const std::string first = space == std::string::npos ? words : words.substr(space + 1);
    throw std::invalid_argument((first.starts_with('-') ? "unknown option " : "unexpected ") +
                                Quoted(first) + " (see --help)");
  } catch (const CLI::ArgumentMismatch& e) {
    const std::string text = e.what();
    // The text begins with the option's name, so what stands before the first colon is kept and
    // CLI11's own wording after it is dropped.
    const auto colon = text.find(':');
    throw std::invalid_argument(text.substr(0, colon) + ": missing value");
  } catch (const CLI::ParseError& e) {
    throw std::invalid_argument(e.what());
  }
  // An option given twice is a mistake to point out, not a choice to make
  // for the user by taking the last.
  const std::function<void(const CLI::App&)> once = [&once](const CLI::App& a) {
    for (const CLI::Option* option : a.get_options()) {
      // Only options that take exactly one value are looked at. A flag takes none and a list of
      // folders takes several, so their counts say nothing about a mistake.
      if (option->get_expected_min() == 1 && option->get_expected_max() == 1 &&
          option->count() > 1) {
        throw std::invalid_argument(option->get_name() + " given twice");
      }
    }
    // Without a filter CLI11 returns the subcommands that were typed, so their options are checked
    // as well.
    for (const CLI::App* sub : a.get_subcommands()) once(*sub);
  };
  once(app);
  return TParseResult::kRun;
}

std::string VersionText(const std::string& program) {
  return program + " " + kRechteckeVersion + "\n";
}

}  // namespace rechtecke
