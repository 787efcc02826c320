/*
 * Groups encrypted sources by the output file each one maps to, and keeps the groups with more
 * than one source. An output is recognised by its identity on disk where there is one, otherwise
 * by the text of its path.
 */
#include "engine/SharedOutput.h"

#include "engine/File.h"
#include "engine/Ostrana.h"

#include <algorithm>
#include <unordered_map>
#include <variant>

namespace {

using OutputKey = std::variant<FileIdentity, std::filesystem::path::string_type>;

// An output that the user has moved away in the meantime is known by its name alone.
OutputKey keyOf(const std::filesystem::path& output)
{
    if (const auto identity = File::identityOf(output))
        return *identity;
    return output.native();
}

} // namespace

std::vector<SharedOutput>
SharedOutput::findAmong(const std::vector<std::filesystem::path>& encrypted)
{
    std::vector<SharedOutput> outputs;
    std::unordered_map<OutputKey, std::size_t> positions;
    for (const auto& source : encrypted) {
        const auto output = Ostrana::getEncryptedFile(source);
        // For a new output the stored index is the one push_back fills next, so a.mp4 and then
        // a.avi both lead to the a.kvz entry.
        const auto [position, isNew] = positions.try_emplace(keyOf(output), outputs.size());
        if (isNew)
            outputs.push_back({output, {}});
        outputs[position->second].sources.push_back(source);
    }

    const auto hasOneSource = [](const SharedOutput& entry) { return entry.sources.size() == 1; };
    outputs.erase(std::remove_if(outputs.begin(), outputs.end(), hasOneSource), outputs.end());
    return outputs;
}
