/*
 * Forward declarations of the list's classes, for headers that need only the names.
 */
#pragma once

namespace s::gui::listbox2 {

class CellValue;
class DataType;
class IValueCleaner;
class List;
class Record;
class RowOperationQueue;
class Selection;
class SubRecord;

}  // namespace s::gui::listbox2
