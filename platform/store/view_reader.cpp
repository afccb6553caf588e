#include "platform/store/view_reader.h"

#include <cstring>

namespace {

std::unique_ptr<TableFile> sibling(const TableFile& f) {
  auto file = std::make_unique<TableFile>(f.desc(), f.record());
  file->setNameHook(f.nameHook());
  return file;
}

}  // namespace

ViewReader::ViewReader(const TableFile& primary) : primary_(sibling(primary)) {}

ViewReader::~ViewReader() = default;

ViewReader& ViewReader::order(int key) {
  primary_->setOrder(key);
  return *this;
}

ViewReader& ViewReader::orderBy(std::vector<KeyPart> fields) {
  primary_->setFieldOrder(std::move(fields));
  return *this;
}

ViewReader& ViewReader::join(const TableFile& partner, int key, std::vector<int> links,
                             const TableFile* from) {
  int fromIndex = -1;
  for (size_t i = 0; from && i < joins_.size(); ++i)
    if (joins_[i].file->record() == from->record()) fromIndex = int(i);
  joins_.push_back(Join{sibling(partner), key, std::move(links), fromIndex});
  return *this;
}

ViewReader& ViewReader::range(int fixed, const void* low, const void* high) {
  primary_->setRange(fixed, low, high);
  return *this;
}

ViewReader& ViewReader::filter(std::function<bool()> accept) {
  accept_ = std::move(accept);
  return *this;
}

Status ViewReader::open() {
  if (Status s = primary_->open(); s != Status::Ok) return status_ = s;
  for (Join& j : joins_)
    if (Status s = j.file->open(); s != Status::Ok) return status_ = s;
  return status_ = Status::Ok;
}

void ViewReader::reset() { primary_->resetPosition(); }

bool ViewReader::next() { return read(true); }
bool ViewReader::previous() { return read(false); }

bool ViewReader::read(bool forward) {
  if (!primary_->isOpen() && open() != Status::Ok) return false;
  for (;;) {
    status_ = forward ? primary_->next() : primary_->previous();
    if (status_ != Status::Ok) return false;
    fillPartners();
    if (!accept_ || accept_()) return true;
  }
}

void ViewReader::fillPartners() {
  for (Join& j : joins_) {
    TableFile& partner = *j.file;
    const TableFile& from = source(j.from);
    const KeyDesc& key = partner.desc().keys[j.key];
    partner.clearBuffer();
    for (size_t i = 0; i < j.links.size() && i < key.parts.size(); ++i)
      copyFieldValue(from.record(), from.desc().fields[j.links[i]], partner.record(),
                     partner.desc().fields[key.parts[i].field]);
    if (j.links.size() >= key.parts.size()) {
      partner.fetchOrClear(j.key);
    } else {
      partner.setOrder(j.key);
      partner.setRange(int(j.links.size()));
      if (partner.next() != Status::Ok) partner.clearBuffer();
    }
  }
}

TablePosition ViewReader::position() const { return primary_->position(); }

int ViewReader::page(const TablePosition* from, int count, bool forward,
                     const std::function<void()>& row) {
  if (!primary_->isOpen() && open() != Status::Ok) return 0;
  if (from)
    primary_->restorePosition(*from, /*inclusive=*/false);
  else
    primary_->resetPosition();
  primary_->readAhead(count);
  int read = 0;
  while (read < count && this->read(forward)) {
    ++read;
    if (row) row();
  }
  return read;
}
