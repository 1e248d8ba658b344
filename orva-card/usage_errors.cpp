/*
 * Checks the values of options and puts the parser's failures into the program's own words. The
 * checks return an empty text for a good value; RangeCheck and InRange do the work for whole
 * numbers, and also rewrite a good value in its plain form. UsageErrorText sorts a failure by its
 * class and takes names out of the parser's text, so it leans on how that text is worded. Nothing
 * is printed here: the texts are returned.
 */
#include "usage_errors.h"

#include "messages.h"

#include "card/ascii_text.h"
#include "reader/read_cycle.h"

#include <algorithm>
#include <vector>

namespace cli {

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Quoted(const std::string& argument) {
    return "'" + PrintableName(argument) + "'";
}

// 'a', 'b' and 'c'
std::string Listed(const std::vector<std::string>& arguments) {
    std::string list;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        list += (k == 0 ? "" : k + 1 == arguments.size() ? " and " : ", ") + Quoted(arguments[k]);
    }
    return list;
}

// The option that the parser's text names, as in "--port: 1 required PORT missing".
std::string OptionNamed(const std::string& parserText) {
    // Capped at the text's size, since substr throws for a start beyond it: a text without "--"
    // gives an empty name. The example above gives "--port", cut at the colon.
    const std::size_t start = std::min(parserText.find("--"), parserText.size());
    return parserText.substr(start, parserText.find_first_of(" :=", start) - start);
}

// Decimal digits only, for a number from low to high; the value is left as its decimal digits.
bool InRange(std::string& value, std::int32_t low, std::int32_t high) {
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // A value of zeros alone leaves nothing here and counts as 0 below; "007" leaves "7".
    const std::string number = value.substr(std::min(value.find_first_not_of('0'), value.size()));
    // Without its leading zeros, a number too long to convert is too large.
    if (number.size() > std::to_string(high).size()) {
        // With 100 as the highest, "1000" ends here by its length, while "999" goes on and fails
        // the comparison.
        return false;
    }
    const std::int32_t n = number.empty() ? 0 : std::stoi(number);
    if (n < low || n > high) {
        return false;
    }
    value = std::to_string(n);
    return true;
}

std::string RangeCheck(std::string& value, std::int32_t low, std::int32_t high) {
    if (InRange(value, low, high)) {
        return {};
    }
    // A refused value is unchanged, so it is quoted as it was typed.
    return Quoted(value) + " is not a number from " + std::to_string(low) + " to " +
           std::to_string(high);
}

} // namespace

std::string RepeatCheck(std::string& value) {
    return RangeCheck(value, 1, 100);
}

std::string DelayCheck(std::string& value) {
    return RangeCheck(value, 0, reader::MaxDelayCount);
}

std::optional<std::chrono::microseconds> SettleValue(const std::string& value) {
    const std::size_t point = value.find('.');
    const std::string whole = value.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : value.substr(point + 1);
    // True for an empty text too, which is why the test below looks at both sides for emptiness
    // first. A second point stays in the fraction and fails there, as in "1.2.3".
    const auto digits = [](const std::string& text) {
        return text.find_first_not_of("0123456789") == std::string::npos;
    };
    // Either side of the point may be empty, not both.
    if ((whole.empty() && fraction.empty()) || whole.size() > 7 || !digits(whole) ||
        fraction.size() > 3 || !digits(fraction)) {
        return std::nullopt;
    }
    // The fraction is filled up to three digits, so "2.5" gives 2000 + 500 = 2500 microseconds and
    // ".05" gives 50. At most seven digits before the point keep the product within range.
    const long long us =
        (whole.empty() ? 0 : std::stoll(whole, nullptr, 10) * 1000) +
        (fraction.empty() ? 0 : std::stoll((fraction + "00").substr(0, 3), nullptr, 10));
    if (us > MaxSettleMilliseconds * 1000LL) {
        return std::nullopt;
    }
    return std::chrono::microseconds(us);
}

std::string SettleCheck(const std::string& value) {
    // Unlike the other checks, this one leaves a good value as it was typed.
    if (SettleValue(value)) {
        return {};
    }
    return Quoted(value) + " is not a number of milliseconds from 0 to " +
           std::to_string(MaxSettleMilliseconds);
}

std::string ViewCheck(std::string& value) {
    const std::string lowered = card::AsciiLower(value);
    if (lowered == "hex" || lowered == "dec" || lowered == "bin") {
        value = lowered;
        return {};
    }
    return Quoted(value) + " is not hex, dec or bin";
}

std::string LevelCheck(std::string& value) {
    if (InRange(value, 0, 1)) {
        return {};
    }
    return Quoted(value) + " is not 0 or 1";
}

std::string UnknownOption(const std::string& argument) {
    return PrintableName(argument.substr(0, argument.find('='))) + ": unknown option";
}

std::string UsageErrorText(const CLI::App& app, const CLI::ParseError& failure) {
    const auto commands = app.get_subcommands();
    // Empty when the parser had met no command before it failed.
    const std::string command = commands.empty() ? std::string() : commands.front()->get_name();
    const std::string text = failure.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&failure) != nullptr) {
        const std::vector<std::string> extras = app.remaining(true);
        // An unknown option is told ahead of the stray words; "-" alone counts as a word.
        const auto option = std::find_if(extras.begin(), extras.end(), [](const std::string& e) {
            return e.size() > 1 && e[0] == '-';
        });
        if (option != extras.end()) {
            return UnknownOption(*option);
        }
        return command + ": " + Listed(extras) + (extras.size() == 1 ? " was" : " were") +
               " not expected";
    }
    if (dynamic_cast<const CLI::RequiredError*>(&failure) != nullptr) {
        // "FILE is required": the name the help gives the missing argument.
        return command + ": " + text.substr(0, text.find(' ')) + " is missing";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&failure) != nullptr) {
        return OptionNamed(text) +
               (EndsWith(text, " missing") ? " needs a value" : " is given more than once");
    }
    if (dynamic_cast<const CLI::ConversionError*>(&failure) != nullptr) {
        // Every option with a value takes text; only a flag's value cannot be converted.
        return OptionNamed(text) + " takes no value";
    }
    // Our own checks' texts, after the option's name.
    return text;
}

std::string FileNameError(const Request& request) {
    for (const std::string& name : request.files) {
        if (name.empty()) {
            return "the file name is empty";
        }
    }
    // An output that was not given is no error; one given as an empty name is.
    return request.output && request.output->empty() ? "the file name is empty" : "";
}

} // namespace cli
