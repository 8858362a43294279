/*
 * Runs find-first / find-next over a DiscTree in memory. start walks a slash-separated path to a
 * directory node, while startBelow and startAt take a node that an earlier search gave; each hands
 * it to open, which resets the cursor and reads the first entry through next. The tree is held
 * only while a search runs: next calls end once the children run out, which releases the tree and
 * clears both node pointers.
 */
#include "platform/DiscSearch.h"

#include <string_view>
#include <utility>

#include "platform/Cp437.h"
#include "platform/Wildcard.h"

namespace {

// Only directory children are candidates. A child matches by its host bytes or by its
// code-page-437 form, and the first match in stored order wins.
const DiscNode* childNamed(const DiscNode& directory, std::string_view name) {
  for (const DiscNode& child : directory.children) {
    if (!(child.attributes & kAttrDirectory)) continue;
    if (child.name == name || fileNameToCp437(child.name) == name) return &child;
  }
  return nullptr;
}

}  // namespace

void DiscSearch::end() {
  disc_.reset();
  directory_ = nullptr;
  current_ = nullptr;
}

bool DiscSearch::start(std::shared_ptr<const DiscTree> disc, const std::string& path,
                       const std::string& pattern, uint8_t mask) {
  end();
  entered_ = false;
  if (!disc) return false;
  const DiscNode* directory = &disc->root;
  std::string_view rest = path;
  while (directory && !rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    // Empty parts and "." leave the directory as it is, so "", "/" and "DOCS//SUB/" all work. An
    // unknown part leaves null, which stops the loop.
    if (!part.empty() && part != ".") directory = childNamed(*directory, part);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  if (!directory) return false;
  return open(std::move(disc), directory, pattern, mask);
}

bool DiscSearch::startBelow(const DiscSearch& parent, const std::string& pattern, uint8_t mask) {
  return startAt(parent.disc_, parent.current_, pattern, mask);
}

bool DiscSearch::startAt(std::shared_ptr<const DiscTree> disc, const DiscNode* directory,
                         const std::string& pattern, uint8_t mask) {
  end();
  entered_ = false;
  if (!disc || !directory || !(directory->attributes & kAttrDirectory)) return false;
  return open(disc, directory, pattern, mask);
}

bool DiscSearch::open(std::shared_ptr<const DiscTree> disc, const DiscNode* directory,
                      const std::string& pattern, uint8_t mask) {
  disc_ = std::move(disc);
  directory_ = directory;
  entered_ = true;
  nextChild_ = 0;
  pattern_ = pattern;
  matchAll_ = pattern == "*.*" || pattern == "*";
  mask_ = mask;
  return next();
}

bool DiscSearch::next() {
  if (!directory_) return false;
  // These are the hidden, system and directory bits the mask lacks. For example, mask 0x10
  // excludes 0x06, so subdirectories are listed but any hidden or system entry is skipped.
  const uint8_t excluded = static_cast<uint8_t>((kAttrHidden | kAttrSystem | kAttrDirectory) & ~mask_);
  while (nextChild_ < directory_->children.size()) {
    const DiscNode& node = directory_->children[nextChild_++];
    if (node.attributes & excluded) continue;
    // Converted into the entry's own room: a scan reads every name.
    entry_.nameIsHostName = fileNameToCp437(node.name, entry_.name);
    // The pattern is tested against the code-page-437 name, and "*" or "*.*" skip the test;
    // entry_.name is already overwritten when a child fails it.
    if (!matchAll_ && !wildcardMatch(pattern_, entry_.name)) continue;
    current_ = &node;
    if (entry_.nameIsHostName) {
      entry_.hostName.clear();
    } else {
      entry_.hostName = node.name;
    }
    entry_.size = node.size;
    entry_.attributes = node.attributes;
    entry_.date = node.date;
    entry_.time = node.time;
    entry_.mtime = node.mtime;
    // Disc nodes have no device or inode, so the identity is left zero.
    entry_.id = FileId{};
    return true;
  }
  end();
  return false;
}
