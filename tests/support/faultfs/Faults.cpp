#include "tests/support/faultfs/Faults.h"

#include <charconv>
#include <functional>

namespace trekvoz::testing {

namespace {

// The result of from_chars is ignored, so text it can't read leaves 0: an empty value, a leading
// minus sign or a number too large for 64 bits. Reading stops at the first character that is no
// digit, so "12x" gives 12.
std::uint64_t Number(std::string_view text) {
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Calls `take(key, value)` for each "key=value" line of `text`.
void ForEachLine(std::string_view text,
                 const std::function<void(std::string_view, std::string_view)>& take) {
    while (!text.empty()) {
        // Without a newline find gives npos, and the minimum turns that into the rest of the text,
        // so a last line that isn't ended is still taken.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        // The newline goes with its line. For "a=1" with no newline, end + 1 is 4 but just 3
        // characters are left; remove_prefix past the end would be undefined, hence the minimum.
        text.remove_prefix(std::min(end + 1, text.size()));
        // The first '=' splits the line, so a value may hold more of them but a key can't. Lines
        // with no '=', blank ones among them, are skipped.
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) take(line.substr(0, equals), line.substr(equals + 1));
    }
}

}  // namespace

std::string FormatFaults(const Faults& faults) {
    std::string text;
    const auto line = [&text](std::string_view key, const std::string& value) {
        text.append(key).append("=").append(value).append("\n");
    };
    line("write_errno", std::to_string(faults.writeErrno));
    line("write_after", std::to_string(faults.writeAfter));
    if (faults.pullAfter) line("pull_after", std::to_string(*faults.pullAfter));
    if (faults.pullAfterRenames)
        line("pull_after_renames", std::to_string(*faults.pullAfterRenames));
    if (faults.pullAfterDeletes)
        line("pull_after_deletes", std::to_string(*faults.pullAfterDeletes));
    line("read_only", faults.readOnly ? "1" : "0");
    line("gone", faults.gone ? "1" : "0");
    line("rename_errno", std::to_string(faults.renameErrno));
    line("rename_flags", faults.renameFlags ? "1" : "0");
    line("bad_file", faults.badFile);
    line("bad_offset", std::to_string(faults.badOffset));
    line("bad_length", std::to_string(faults.badLength));
    line("round_times", faults.roundTimes ? "1" : "0");
    line("write_rate", std::to_string(faults.writeRate));
    line("read_rate", std::to_string(faults.readRate));
    line("phone", faults.phone ? "1" : "0");
    line("rename_keeps_name", faults.renameKeepsName ? "1" : "0");
    line("refuse_writes", faults.refuseWrites ? "1" : "0");
    line("no_size", faults.noSize ? "1" : "0");
    line("statfs_errno", std::to_string(faults.statfsErrno));
    line("times_ignored", faults.timesIgnored ? "1" : "0");
    line("name_log", faults.nameLog);
    line("keep_cache", faults.keepCache ? "1" : "0");
    line("wrap_capacity", std::to_string(faults.wrapCapacity));
    line("advertised_bytes", std::to_string(faults.advertisedBytes));
    line("lying_file", std::to_string(faults.lyingFile));
    line("lie_offset", std::to_string(faults.lieOffset));
    line("lie_length", std::to_string(faults.lieLength));
    line("lookup_delay_us", std::to_string(faults.lookupDelayUs));
    line("stall_lookups", faults.stallLookups ? "1" : "0");
    return text;
}

Faults ParseFaults(std::string_view text) {
    Faults faults;
    ForEachLine(text, [&faults](std::string_view key, std::string_view value) {
        if (key == "write_errno")
            faults.writeErrno = static_cast<int>(Number(value));
        else if (key == "write_after")
            faults.writeAfter = Number(value);
        else if (key == "pull_after")
            faults.pullAfter = Number(value);
        else if (key == "pull_after_renames")
            faults.pullAfterRenames = Number(value);
        else if (key == "pull_after_deletes")
            faults.pullAfterDeletes = Number(value);
        else if (key == "read_only")
            faults.readOnly = value == "1";
        else if (key == "gone")
            faults.gone = value == "1";
        else if (key == "rename_errno")
            faults.renameErrno = static_cast<int>(Number(value));
        else if (key == "rename_flags")
            faults.renameFlags = value == "1";
        else if (key == "bad_file")
            faults.badFile = std::string(value);
        else if (key == "bad_offset")
            faults.badOffset = Number(value);
        else if (key == "bad_length")
            faults.badLength = Number(value);
        else if (key == "round_times")
            faults.roundTimes = value == "1";
        else if (key == "write_rate")
            faults.writeRate = Number(value);
        else if (key == "read_rate")
            faults.readRate = Number(value);
        else if (key == "phone")
            faults.phone = value == "1";
        else if (key == "rename_keeps_name")
            faults.renameKeepsName = value == "1";
        else if (key == "refuse_writes")
            faults.refuseWrites = value == "1";
        else if (key == "no_size")
            faults.noSize = value == "1";
        else if (key == "statfs_errno")
            faults.statfsErrno = static_cast<int>(Number(value));
        else if (key == "times_ignored")
            faults.timesIgnored = value == "1";
        else if (key == "name_log")
            faults.nameLog = std::string(value);
        else if (key == "keep_cache")
            faults.keepCache = value == "1";
        else if (key == "wrap_capacity")
            faults.wrapCapacity = Number(value);
        else if (key == "advertised_bytes")
            faults.advertisedBytes = Number(value);
        else if (key == "lying_file")
            faults.lyingFile = Number(value);
        else if (key == "lie_offset")
            faults.lieOffset = Number(value);
        else if (key == "lie_length")
            faults.lieLength = Number(value);
        else if (key == "lookup_delay_us")
            faults.lookupDelayUs = Number(value);
        else if (key == "stall_lookups")
            faults.stallLookups = value == "1";
    });
    return faults;
}

// For 30 bytes written to "/a=b" the text is "written=30" and then "written_to=/a=b=30". Files
// follow in the map's name order.
std::string FormatWriteCounts(const WriteCounts& counts) {
    std::string text = "written=" + std::to_string(counts.written) + "\n";
    for (const auto& [name, bytes] : counts.writtenTo)
        text += "written_to=" + name + "=" + std::to_string(bytes) + "\n";
    return text;
}

// The total and the counts by file are read independently; nothing checks that they add up.
WriteCounts ParseWriteCounts(std::string_view text) {
    WriteCounts counts;
    ForEachLine(text, [&counts](std::string_view key, std::string_view value) {
        if (key == "written") {
            counts.written = Number(value);
        } else if (key == "written_to") {
            // The name may hold '=' itself; the count after the last one cannot.
            const std::size_t equals = value.rfind('=');
            // This leaves the lambda for one line, not the parse: a "written_to" line without a
            // count is dropped and the next line is read.
            if (equals == std::string_view::npos) return;
            // A name that appears twice keeps its later count; the two aren't summed.
            counts.writtenTo[std::string(value.substr(0, equals))] =
                Number(value.substr(equals + 1));
        }
    });
    return counts;
}

}  // namespace trekvoz::testing
