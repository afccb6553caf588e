#include "platform/store/view_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/store/database.h"
#include "platform/store/table_sql.h"

namespace {

// The most the partners kept from one read ahead to the next may hold.
constexpr size_t kMostKeptBytes = 8u << 20;

std::unique_ptr<TableFile> sibling(const TableFile& f) {
  auto file = std::make_unique<TableFile>(f.desc(), f.record());
  file->setNameHook(f.nameHook());
  // A table open already: the view reads the same file.
  if (const Database* db = f.database(); db && db->kind() == DatabaseKind::Main)
    file->setMainPath(db->path());
  return file;
}

// The value of an integer field; none for a field of another kind.
std::optional<int64_t> integerField(const void* record, const FieldDesc& f) {
  switch (f.type) {
    case FieldType::Byte: return fieldRef<Byte>(record, f);
    case FieldType::Short: return fieldRef<Short>(record, f);
    case FieldType::Long: return fieldRef<Long>(record, f);
    default: return std::nullopt;
  }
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
  Join j;
  j.file = sibling(partner);
  j.key = key;
  j.links = std::move(links);
  j.from = fromIndex;
  joins_.push_back(std::move(j));
  return *this;
}

ViewReader& ViewReader::fields(const TableFile& table, std::vector<int> fields) {
  if (table.record() == primary_->record()) primaryFields_ = std::move(fields);
  for (Join& j : joins_)
    if (j.file->record() == table.record()) j.fields = fields;
  return *this;
}

ViewReader& ViewReader::range(int fixed, const void* low, const void* high) {
  primary_->setRange(fixed, low, high);
  return *this;
}

ViewReader& ViewReader::link(TableFile::Link l) {
  primary_->setLink(std::move(l));
  return *this;
}

ViewReader& ViewReader::filter(std::function<bool()> accept) {
  accept_ = std::move(accept);
  return *this;
}

Status ViewReader::open() {
  // A record read in part still holds what links it to its partners.
  auto linked = [&](std::vector<int> fields, int from) {
    for (const Join& j : joins_)
      if (j.from == from) fields.insert(fields.end(), j.links.begin(), j.links.end());
    return fields;
  };
  if (!primaryFields_.empty()) primary_->readFields(linked(primaryFields_, -1));
  for (size_t n = 0; n < joins_.size(); ++n)
    if (!joins_[n].fields.empty()) joins_[n].file->readFields(linked(joins_[n].fields, int(n)));
  if (Status s = primary_->open(); s != Status::Ok) return status_ = s;
  bool oneFile = true;
  for (Join& j : joins_) {
    if (Status s = j.file->open(); s != Status::Ok) return status_ = s;
    oneFile = oneFile && j.file->database() == primary_->database();
  }
  // Partners in a file of their own (a work file) are read row by row: the
  // primary's read ahead knows nothing of changes to that file.
  if (!joins_.empty() && oneFile) {
    primary_->onReadAhead([this](int count) { readPartnersAhead(count); });
    for (Join& j : joins_) primary_->watchAlso(*j.file);
  }
  return status_ = Status::Ok;
}

void ViewReader::reset() {
  primary_->resetPosition();
  passed_ = 0;
}

bool ViewReader::next() { return read(true); }
bool ViewReader::previous() { return read(false); }

bool ViewReader::read(bool forward) {
  if (!primary_->isOpen() && open() != Status::Ok) return false;
  for (;;) {
    status_ = forward ? primary_->next() : primary_->previous();
    if (status_ != Status::Ok) return false;
    ++passed_;
    if (!takePartnersReadAhead()) fillPartners();
    if (!accept_ || accept_()) return true;
  }
}

void ViewReader::fillPartners() {
  // Partners in a file other than the primary's (a work file's rows with
  // their documents and parties) are read in one snapshot of theirs, its
  // read lock taken once a row rather than once a partner.
  std::optional<ReadSnapshot> snapshot;
  if (Database* db = joins_.size() > 1 ? joins_.front().file->database() : nullptr;
      db && db != primary_->database())
    snapshot.emplace(*db);
  for (Join& j : joins_) {
    const void* from = j.from < 0 ? primary_->record() : joins_[size_t(j.from)].file->record();
    if (snapshot || (j.file->database() && j.file->database() != primary_->database()))
      findPartnerAgain(j, from);
    else findPartner(j, from);
  }
}

// A partner in a file other than the primary's, for rows ordered by what
// links them (a work file's rows by party): a row linked by the values of
// the row before takes that row's partner again, as long as the partner's
// table is unchanged since it was read, instead of reading it once a row.
void ViewReader::findPartnerAgain(Join& j, const void* from) {
  TableFile& partner = *j.file;
  Database* db = partner.database();
  const size_t fromSize =
      j.from < 0 ? primary_->desc().structSize : joins_[size_t(j.from)].file->desc().structSize;
  const size_t size = partner.desc().structSize;
  if (!db) {
    findPartner(j, from);
    return;
  }
  if (!j.writes) j.writes = db->tableWrites(tableSql(partner.desc())->table);
  if (j.lastStamp && j.lastFrom.size() == fromSize && sameLinks(j, from, j.lastFrom.data()) &&
      db->unchangedSince(*j.lastStamp, j.writes)) {
    std::memcpy(partner.record(), j.last.data(), size);
    partner.hold(j.lastId, j.lastVersion);
    return;
  }
  // Sealed inside the read's snapshot: a commit after it makes the partner
  // look stale, never the other way round.
  ReadSnapshot inOne(*db);
  Database::Stamp stamp = db->stamp(j.writes);
  findPartner(j, from);
  db->sealStamp(stamp);
  j.lastStamp = stamp;
  j.lastFrom.assign(static_cast<const char*>(from), static_cast<const char*>(from) + fromSize);
  j.last.assign(static_cast<const char*>(partner.record()),
                static_cast<const char*>(partner.record()) + size);
  j.lastId = partner.heldId();
  j.lastVersion = partner.heldVersion();
}

// Fills the partner's buffer from the record `from` (of the primary or of an
// earlier partner).
void ViewReader::findPartner(Join& j, const void* from) {
  TableFile& partner = *j.file;
  const TableDesc& fromDesc = j.from < 0 ? primary_->desc() : joins_[size_t(j.from)].file->desc();
  const KeyDesc& key = partner.desc().keys[j.key];
  partner.clearBuffer();
  for (size_t i = 0; i < j.links.size() && i < key.parts.size(); ++i)
    copyFieldValue(from, fromDesc.fields[j.links[i]], partner.record(),
                   partner.desc().fields[key.parts[i].field]);
  if (j.links.size() >= key.parts.size()) {
    partner.fetchOrClear(j.key);
  } else {
    partner.setOrder(j.key);
    partner.setRange(int(j.links.size()));
    if (partner.next() != Status::Ok) partner.clearBuffer();
  }
}

// The partners of every record the primary just read ahead, in its snapshot.
// The partners' buffers are overwritten meanwhile; the first record taken
// puts its own partners there.
void ViewReader::readPartnersAhead(int count) {
  if (positionsOnly_) {
    partnersAheadCount_ = 0;
    return;
  }
  for (size_t n = 0; n < joins_.size(); ++n) {
    Join& j = joins_[n];
    j.aheadIds.resize(size_t(count));
    j.aheadVersions.resize(size_t(count));
  }
  // The record a join links from, in the read ahead.
  auto source = [&](const Join& j, int slot) -> const void* {
    if (j.from < 0) return primary_->readAheadRecord(slot);
    const Join& earlier = joins_[size_t(j.from)];
    return earlier.ahead.data() + size_t(slot) * earlier.file->desc().structSize;
  };
  std::string values;
  for (size_t n = 0; n < joins_.size(); ++n) {
    Join& j = joins_[n];
    j.placed = false;
    const bool kept = readEachPartner(j, count, [&](int slot) { return source(j, slot); });
    // Records copied out for the rows: made when first needed, so that a
    // view whose partners are all placed touches no such memory.
    if (const size_t bytes = size_t(count) * j.file->desc().structSize;
        (!kept || j.copied) && j.ahead.size() < bytes)
      j.ahead.resize(bytes);
    if (kept) {
      // A later join reads its links from these partners' records.
      for (int slot = 0; j.copied && slot < count; ++slot) {
        const int place = j.aheadPlaces[size_t(slot)];
        takeKept(j, place, j.ahead.data() + size_t(slot) * j.file->desc().structSize);
        j.aheadIds[size_t(slot)] = place < 0 ? 0 : j.keptIds[size_t(place)];
        j.aheadVersions[size_t(slot)] = place < 0 ? 0 : j.keptVersions[size_t(place)];
      }
      j.placed = !j.copied;
      continue;
    }
    // The slot that read each partner first, by the values that link to it.
    std::unordered_map<std::string, int> read;
    for (int slot = 0; slot < count; ++slot) {
      size_t size = j.file->desc().structSize;
      char* to = j.ahead.data() + size_t(slot) * size;
      const void* from = source(j, slot);
      // The lines of a document stand together, and documents name the same
      // few parties, kinds and enterprises: a record linked by the values of
      // one before it in the batch takes that one's partner, read once in
      // the batch's snapshot.
      int earlier = -1;
      if (slot > 0 && sameLinks(j, from, source(j, slot - 1))) {
        earlier = slot - 1;
      } else {
        linkValues(j, from, values);
        const auto [at, first] = read.try_emplace(values, slot);
        if (!first) earlier = at->second;
      }
      if (earlier >= 0) {
        std::memcpy(to, j.ahead.data() + size_t(earlier) * size, size);
        j.aheadIds[size_t(slot)] = j.aheadIds[size_t(earlier)];
        j.aheadVersions[size_t(slot)] = j.aheadVersions[size_t(earlier)];
        continue;
      }
      findPartner(j, from);
      std::memcpy(to, j.file->record(), size);
      j.aheadIds[size_t(slot)] = j.file->heldId();
      j.aheadVersions[size_t(slot)] = j.file->heldVersion();
    }
  }
  partnersAhead_ = primary_->readAheadNumber();
  partnersAheadCount_ = count;
}

// The partners of a read ahead by a key of one integer component, every
// one not kept from an earlier read ahead in one statement
// (TableFile::getEach), where a look-up each cost a statement's run for a
// handful of columns: false when the key is not such or the statement
// failed, the partners then to be looked up one by one.
bool ViewReader::readEachPartner(Join& j, int count, const std::function<const void*(int slot)>& source) {
  TableFile& partner = *j.file;
  const TableDesc& desc = partner.desc();
  const KeyDesc& key = desc.keys[size_t(j.key)];
  Database* db = partner.database();
  if (key.parts.size() != 1 || j.links.empty() || !db) return false;
  const FieldDesc& field = desc.fields[size_t(key.parts[0].field)];
  const FieldDesc& link =
      (j.from < 0 ? primary_->desc() : joins_[size_t(j.from)].file->desc()).fields[size_t(j.links[0])];
  const size_t size = desc.structSize;
  if (!j.writes) j.writes = db->tableWrites(tableSql(desc)->table);
  // What was read before stands while the table is as it was then (asked
  // inside this read ahead's snapshot).
  if (!j.keptStamp || !db->unchangedSince(*j.keptStamp, j.writes)) forgetKeptPartners(j);
  forgetUnkeptPartners(j);
  // Past a few megabytes, what this read ahead reads besides is forgotten
  // at the next one, and what is kept stays.
  const size_t known = j.keptIds.size();
  const bool keepMore = j.keptRecords.size() < kMostKeptBytes;
  // Room for every partner of this read ahead, made at most a few times a
  // walk: a move of what is kept would touch it all again.
  if (const size_t need = j.keptRecords.size() + size_t(count) * size; j.keptRecords.capacity() < need)
    j.keptRecords.reserve(std::max(need, kMostKeptBytes) + size_t(count) * size);  // not touched until used
  // Each slot's value, as a look-up would put it into the key.
  std::vector<int64_t> slotValues(static_cast<size_t>(count)), unread;
  for (int slot = 0; slot < count; ++slot) {
    copyFieldValue(source(slot), link, partner.record(), field);
    const std::optional<int64_t> v = integerField(partner.record(), field);
    if (!v) {
      forgetKeptPartners(j);
      return false;
    }
    slotValues[size_t(slot)] = *v;
    if (j.kept.try_emplace(*v, -1).second) unread.push_back(*v);
  }
  if (!unread.empty()) {
    // Taken before reading: a commit between the two makes what is kept
    // look stale, never the other way round.
    std::optional<Database::Stamp> stamp;
    if (!j.keptStamp) stamp = db->stamp(j.writes);
    bool laidOut = true;
    // The first record of a value in file order, as a look-up finds it.
    const Status read = partner.getEach(j.key, unread, [&] {
      if (!keepLayout(j)) {
        laidOut = false;
        return;
      }
      const std::optional<int64_t> v = integerField(partner.record(), field);
      auto at = v ? j.kept.find(*v) : j.kept.end();
      if (at == j.kept.end() || (at->second >= 0 && size_t(at->second) < known)) return;
      if (at->second < 0) {
        at->second = int(j.keptIds.size());
        j.keptIds.push_back(0);
        j.keptVersions.push_back(0);
        j.keptRecords.resize(j.keptRecords.size() + j.keptSize);
      } else if (j.keptIds[size_t(at->second)] < partner.heldId()) {
        return;
      }
      char* to = j.keptRecords.data() + size_t(at->second) * j.keptSize;
      for (const auto& [offset, length] : j.keptSpans) {
        std::memcpy(to, static_cast<const char*>(partner.record()) + offset, length);
        to += length;
      }
      j.keptIds[size_t(at->second)] = partner.heldId();
      j.keptVersions[size_t(at->second)] = partner.heldVersion();
    });
    if (read != Status::Ok || !laidOut) {
      forgetKeptPartners(j);
      return false;
    }
    if (stamp) {
      db->sealStamp(*stamp);
      j.keptStamp = *stamp;
    }
  }
  partner.clearBuffer();
  if (j.cleared.size() != size) {
    j.cleared.resize(size);
    clearFields(j.cleared.data(), desc);
  }
  j.aheadPlaces.resize(size_t(count));
  for (int slot = 0; slot < count; ++slot) j.aheadPlaces[size_t(slot)] = j.kept[slotValues[size_t(slot)]];
  if (!keepMore) {
    j.unkept = std::move(unread);
    j.keptBefore = known;
  }
  // A later join links from these partners: their records are copied out.
  j.copied = false;
  for (const Join& other : joins_)
    if (other.from >= 0 && &joins_[size_t(other.from)] == &j) j.copied = true;
  return true;
}

// The layout of the kept records: the fields the partner's statement read.
// False when it changed while records were kept in the one before.
bool ViewReader::keepLayout(Join& j) {
  const TableFile& partner = *j.file;
  const std::vector<int>& fields = partner.fieldsRead();
  if (j.keptSize != 0 && fields == j.keptFields) return true;
  if (!j.keptIds.empty()) return false;
  const TableDesc& desc = partner.desc();
  j.keptFields = fields;
  j.keptSpans.clear();
  j.keptSize = 0;
  if (fields.empty()) {
    j.keptSpans.emplace_back(0, desc.structSize);
  } else {
    // A field's bytes reach to the next member's (or the record's end).
    std::vector<size_t> starts;
    for (const FieldDesc& f : desc.fields) starts.push_back(f.offset);
    std::sort(starts.begin(), starts.end());
    for (int n : fields) {
      const size_t offset = desc.fields[size_t(n)].offset;
      const auto next = std::upper_bound(starts.begin(), starts.end(), offset);
      const size_t length = (next == starts.end() ? desc.structSize : *next) - offset;
      if (!j.keptSpans.empty() && j.keptSpans.back().first + j.keptSpans.back().second == offset)
        j.keptSpans.back().second += length;
      else j.keptSpans.emplace_back(offset, length);
    }
  }
  for (const auto& span : j.keptSpans) j.keptSize += span.second;
  return true;
}

// A kept partner's record (none found: a cleared one) into `to`.
void ViewReader::takeKept(Join& j, int place, void* to) const {
  const size_t size = j.file->desc().structSize;
  if (place < 0 || j.keptFields.size() != 0) std::memcpy(to, j.cleared.data(), size);
  if (place < 0) return;
  const char* from = j.keptRecords.data() + size_t(place) * j.keptSize;
  for (const auto& [offset, length] : j.keptSpans) {
    std::memcpy(static_cast<char*>(to) + offset, from, length);
    from += length;
  }
}

void ViewReader::forgetUnkeptPartners(Join& j) {
  if (j.unkept.empty()) return;
  for (int64_t v : j.unkept) j.kept.erase(v);
  j.keptRecords.resize(j.keptBefore * j.keptSize);
  j.keptIds.resize(j.keptBefore);
  j.keptVersions.resize(j.keptBefore);
  j.unkept.clear();
}

void ViewReader::forgetKeptPartners(Join& j) {
  j.kept.clear();
  j.keptRecords.clear();
  j.keptIds.clear();
  j.keptVersions.clear();
  j.keptStamp.reset();
  j.keptSize = 0;
  j.unkept.clear();
}

// The bytes of the fields that link `from` to the join's partner: equal
// bytes, equal values.
void ViewReader::linkValues(const Join& j, const void* from, std::string& out) const {
  const TableDesc& desc = j.from < 0 ? primary_->desc() : joins_[size_t(j.from)].file->desc();
  out.clear();
  for (int field : j.links) {
    const FieldDesc& f = desc.fields[size_t(field)];
    if (f.type == FieldType::Text) out.append(static_cast<const char*>(from) + f.offset, size_t(f.width));
    else if (f.type == FieldType::Real) out.append(static_cast<const char*>(from) + f.offset, sizeof(Real));
    else out += fieldDecimal(from, f).toString();
    out += '\0';
  }
}

bool ViewReader::sameLinks(const Join& j, const void* a, const void* b) const {
  const TableDesc& desc = j.from < 0 ? primary_->desc() : joins_[size_t(j.from)].file->desc();
  for (int field : j.links)
    if (!sameField(desc.fields[size_t(field)], a, b)) return false;
  return true;
}

bool ViewReader::takePartnersReadAhead() {
  int slot = primary_->readAheadSlot();
  if (joins_.empty() || partnersAhead_ != primary_->readAheadNumber() || slot < 0 ||
      slot >= partnersAheadCount_)
    return false;
  for (Join& j : joins_) {
    if (j.placed) {
      const int place = j.aheadPlaces[size_t(slot)];
      takeKept(j, place, j.file->record());
      j.file->hold(place < 0 ? 0 : j.keptIds[size_t(place)], place < 0 ? 0 : j.keptVersions[size_t(place)]);
      continue;
    }
    size_t size = j.file->desc().structSize;
    std::memcpy(j.file->record(), j.ahead.data() + size_t(slot) * size, size);
    j.file->hold(j.aheadIds[size_t(slot)], j.aheadVersions[size_t(slot)]);
  }
  return true;
}

TablePosition ViewReader::position() const { return primary_->position(); }

int ViewReader::page(const TablePosition* from, int count, bool forward, const std::function<void()>& row) {
  if (!primary_->isOpen() && open() != Status::Ok) return 0;
  if (from) primary_->restorePosition(*from, /*inclusive=*/false);
  else primary_->resetPosition();
  return readRows(count, forward, row);
}

int ViewReader::pageAt(const TablePosition& at, int count, const std::function<void()>& row) {
  if (!primary_->isOpen() && open() != Status::Ok) return 0;
  primary_->restorePosition(at, /*inclusive=*/true);
  return readRows(count, true, row);
}

std::optional<TablePosition> ViewReader::end(bool last) {
  std::optional<TablePosition> at;
  if (accept_) {
    page(nullptr, 1, !last, [&] { at = position(); });
    return at;
  }
  if (!primary_->isOpen() && open() != Status::Ok) return at;
  primary_->resetPosition();
  primary_->readAhead(1);
  positionsOnly_ = true;
  status_ = last ? primary_->previous() : primary_->next();
  positionsOnly_ = false;
  if (status_ == Status::Ok) at = position();
  return at;
}

int ViewReader::readRows(int count, bool forward, const std::function<void()>& row) {
  primary_->readAhead(count);
  int read = 0;
  while (read < count && this->read(forward)) {
    ++read;
    if (row) row();
  }
  return read;
}
