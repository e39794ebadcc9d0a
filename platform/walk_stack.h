// The folders a walk is in, as the walk says them (FileSearch::EnterFolder, LeaveFolder): from
// the one it started at down to the one it is in now, each with its name and what the
// platform's search keeps for it (Kept: whether it is held open, what was read of it, how it
// is known). The names are kept in one text, so that the stack costs one path, however deep.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

template <class Kept>
class WalkStack {
public:
    struct Level {
        // In names_: the level's name (the typed path a walk started at, or a subfolder's
        // name), and the end of its path, the backslash after a subfolder's name included.
        size_t nameStart = 0;
        size_t nameEnd = 0;
        size_t pathEnd = 0;
        // Where the path of the walk it belongs to begins in names_.
        size_t pathStart = 0;
        bool startsWalk = false;
        Kept kept;
    };

    size_t Depth() const { return depth_; }
    bool Empty() const { return depth_ == 0; }
    Level& Top() { return levels_[depth_ - 1]; }
    Level& operator[](size_t index) { return levels_[index]; }
    const Level& operator[](size_t index) const { return levels_[index]; }
    std::string_view Name(size_t index) const {
        const Level& level = levels_[index];
        return std::string_view(names_).substr(level.nameStart, level.nameEnd - level.nameStart);
    }
    // The level's folder as its walk's searches spell it: the typed path the walk started at
    // and the names down to it, each followed by a backslash.
    std::string_view Path(size_t index) const {
        const Level& level = levels_[index];
        return std::string_view(names_).substr(level.pathStart, level.pathEnd - level.pathStart);
    }
    // The pattern of a search of the folder the walk is in, whose text is that folder's path
    // (ending in a backslash) and a pattern without one (FileSearch::EnterFolder); none for a
    // text of any other folder. Told by the path's length: the path may be long, the pattern
    // is short.
    std::optional<std::string_view> PatternInTop(std::string_view text) const {
        if (depth_ == 0) return std::nullopt;
        const Level& top = levels_[depth_ - 1];
        const size_t pathLength = top.pathEnd - top.pathStart;
        if (text.size() < pathLength || (pathLength != 0 && text[pathLength - 1] != '\\')) {
            return std::nullopt;
        }
        // A byte loop: the pattern is short.
        for (size_t i = pathLength; i < text.size(); ++i) {
            if (text[i] == '\\') return std::nullopt;
        }
        return text.substr(pathLength);
    }
    // The deepest level's name where the stack keeps it (as long as Name's), for a platform
    // call that takes it in place and leaves it as it found it; the byte after it is the
    // level's backslash.
    char* TopNameInPlace() { return names_.data() + levels_[depth_ - 1].nameStart; }
    // The level where the walk that the level belongs to started.
    size_t StartOf(size_t index) const {
        while (!levels_[index].startsWalk) --index;
        return index;
    }

    // A level below those there, its Kept as a new one's. A name ending in a backslash (or the
    // first) starts a walk, as FileSearch::EnterFolder says.
    Level& Push(std::string_view name) {
        if (depth_ == levels_.size()) levels_.emplace_back();
        const size_t parentPathStart = depth_ > 0 ? levels_[depth_ - 1].pathStart : 0;
        Level& level = levels_[depth_++];
        level.startsWalk = depth_ == 1 || name.ends_with('\\');
        level.nameStart = names_.size();
        names_.append(name);
        level.nameEnd = names_.size();
        if (!level.startsWalk) names_.push_back('\\');
        level.pathEnd = names_.size();
        level.pathStart = level.startsWalk ? level.nameStart : parentPathStart;
        // Its Kept is a new one's: levels below the stack are made new, or were when popped.
        return level;
    }
    // The deepest level gone, and with it what it kept. Once the stack is empty again, what a
    // deep walk took is given back.
    void Pop() {
        Level& level = levels_[--depth_];
        std::destroy_at(&level.kept);
        std::construct_at(&level.kept);
        names_.resize(level.nameStart);
        if (depth_ == 0 && levels_.size() > kLevelsKept) {
            levels_.resize(kLevelsKept);
            levels_.shrink_to_fit();
            names_.shrink_to_fit();
        }
    }

private:
    static constexpr size_t kLevelsKept = 64;
    // Every level ever reached keeps its storage for the next folder at its depth.
    std::vector<Level> levels_;
    size_t depth_ = 0;
    std::string names_;
};

}  // namespace halvory
