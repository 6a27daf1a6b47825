// Filling the sorted "Configuration:" list box with one item per record. The records are put in
// the list box's own order first, by the system's sort keys, and then appended, so that the list
// box neither searches for each item's place nor shifts its array to make room for it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "config/config_record.h"

// Writes the record indices 0 .. count-1 into order, in the order the sorted list box `combo`
// gives their names when they are added one at a time in index order. Names it compares equal
// stand as its insertion leaves them, which is not their index order: a new name goes in front
// of the equal one its search lands on. `combo` must be empty; it is empty again after. False,
// with order unspecified, when no such order can be made here: no memory, a name on which the
// sort keys and the list box's comparison disagree, or a list box that places equal names
// otherwise than this models.
bool OrderConfigItems(HWND combo, const ConfigRecord* records, std::int32_t count, std::int32_t* order);

// Appends one item per record, in `order`, each with the record's address as its data. Returns
// the position of record `wanted`'s item, or -1 when it has none.
std::int32_t AppendConfigItems(HWND combo, const ConfigRecord* records, const std::int32_t* order,
                               std::int32_t count, std::int32_t wanted);

// Adds the records one at a time in array order, the list box finding each item's place.
// Returns the position of record `wanted`'s item, or -1 when it has none.
std::int32_t AddConfigItemsOneByOne(HWND combo, const ConfigRecord* records, std::int32_t count,
                                    std::int32_t wanted);

// Empties the list box, its items' data taken away first.
void EmptyConfigCombo(HWND combo);

// Empties the list box and puts one item per record into it, in the list box's own order, each
// with the record's address as its data. Returns the position of record `wanted`'s item, or -1.
std::int32_t FillConfigCombo(HWND combo, const ConfigRecord* records, std::int32_t count, std::int32_t wanted);
