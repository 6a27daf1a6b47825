// The configuration list without its window: the record array, its growth and shrinking,
// and the rules for names and for the selection after a deletion. Window-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/config_record.h"
#include "text/whole_characters.h"

// Where the arrays' memory comes from; tests pass one that fails.
using ConfigAllocateFn = void* (*)(std::size_t bytes);
using ConfigFreeFn = void (*)(void* block);
void* DefaultConfigAllocate(std::size_t bytes);  // malloc
void DefaultConfigFree(void* block);             // free

// Adds a copy of record at the end in a new array. On failure (no memory, or a count that
// cannot grow) nothing changes and false is returned.
bool AppendConfigRecord(ConfigRecord*& records, std::int32_t& count, const ConfigRecord& record,
                        ConfigAllocateFn allocate = DefaultConfigAllocate,
                        ConfigFreeFn release = DefaultConfigFree);

// Removes the record at index in a new array (null when the list becomes empty). On failure
// nothing changes and false is returned.
bool RemoveConfigRecord(ConfigRecord*& records, std::int32_t& count, std::int32_t index,
                        ConfigAllocateFn allocate = DefaultConfigAllocate,
                        ConfigFreeFn release = DefaultConfigFree);

// Frees the array and sets the list to empty.
void ClearConfigRecords(ConfigRecord*& records, std::int32_t& count, ConfigFreeFn release = DefaultConfigFree);

// Index of the record at address `record`, or -1.
std::int32_t IndexOfConfigRecord(const ConfigRecord* records, std::int32_t count, const ConfigRecord* record);

// `index` when the record there is still byte for byte `record`, else -1: a list changed since a
// record was picked does not get another record removed in its place.
std::int32_t FindSameConfigRecord(const ConfigRecord* records, std::int32_t count, std::int32_t index,
                                  const ConfigRecord& record);

// Names compared byte for byte with A-Z equal to a-z, each read within its field. The byte after
// a lead byte of the code page is the second half of a character and is compared as it is.
bool ConfigNamesMatch(const char (&a)[kNameFieldSize], const char (&b)[kNameFieldSize],
                      LeadBytePredicate isLeadByte = IsNeverLeadByte);

// Index of the first record whose name matches, or -1.
std::int32_t FindConfigByName(const ConfigRecord* records, std::int32_t count, const char (&name)[kNameFieldSize],
                              LeadBytePredicate isLeadByte = IsNeverLeadByte);

// The list-box item to select after deleting item `selection` of `itemCount`: the one after it,
// else the one before it, else -1.
std::int32_t NeighbourAfterDelete(std::int32_t selection, std::int32_t itemCount);
