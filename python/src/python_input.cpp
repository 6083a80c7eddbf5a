// Networks handed over from Python (see python_input.h).
//
// A column is read in one of two ways: a buffer whose items are integers of 1, 2, 4 or 8
// bytes in the machine's byte order is read in place through its strides, with the
// interpreter's lock released; anything else (lists, tuples, ranges, iterators, arrays of
// another dtype) is read item by item through the number protocol (__index__), which
// accepts NumPy's integer scalars and refuses floats. A column reports the first position
// at which it went wrong; of the two columns, the earlier position is reported.
#include "python_input.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace py = pybind11;

namespace velquor {

namespace {

// What went wrong first in a column, if anything.
struct Fault {
    // raiseFault reports the column whose position is the smaller non-negative one.
    int64_t position = -1;   // -1: nothing
    // When set, value holds the item's type name and the fault becomes a TypeError instead of a
    // ValueError.
    bool notInteger = false;
    // raiseFault reads a leading '-' in this text as a negative id.
    std::string value;        // the bad value's text
};

struct Column {
    const char* name = nullptr;
    py::handle object;
    // A readable buffer, or a sequence read item by item.
    bool isBuffer = false;
    // Holding the buffer_info keeps the exported buffer alive, so buffer.ptr stays readable while
    // the column is read.
    py::buffer_info buffer;
    bool isSigned = false;
    py::object sequence;  // PySequence_Fast result
    int64_t size = 0;
};

// The format may have a leading '@' or '=', or a '<', '>' or '!' only when it names this machine's
// byte order, followed by exactly one integer code. For example, "<i" passes on a little-endian
// machine and ">i" fails there.
bool nativeIntegerFormat(const std::string& format, ssize_t itemSize, bool& isSigned) {
    size_t at = 0;
    if (at < format.size() && (format[at] == '@' || format[at] == '=')) ++at;
    else if (at < format.size() && (format[at] == '<' || format[at] == '>' || format[at] == '!')) {
        // The first byte of the integer 1 is 1 only on a little-endian machine.
        const uint16_t probe = 1;
        unsigned char first;
        std::memcpy(&first, &probe, 1);
        const bool little = first == 1;
        // '>' and '!' both mean big-endian, so they are accepted only when the machine is not
        // little-endian.
        if ((format[at] == '<') != little) return false;
        ++at;
    }
    // Exactly one character must remain, so "2i" or "ii" are refused and such a buffer is read
    // item by item instead.
    if (format.size() != at + 1) return false;
    const char code = format[at];
    if (std::strchr("bhilqn", code) != nullptr) isSigned = true;
    else if (std::strchr("BHILQN", code) != nullptr) isSigned = false;
    else return false;
    // The read width is then chosen from itemSize, not from the code letter.
    return itemSize == 1 || itemSize == 2 || itemSize == 4 || itemSize == 8;
}

Column openColumn(const char* name, py::handle object) {
    Column column;
    column.name = name;
    column.object = object;
    // A one-dimensional buffer that fails the integer check, such as a float array, is not an
    // error here; it falls through to the item-by-item path, which refuses its items.
    if (PyObject_CheckBuffer(object.ptr())) {
        py::buffer_info info = py::reinterpret_borrow<py::buffer>(object).request();
        if (info.ndim != 1)
            throw py::value_error(std::string(name) + " must be one-dimensional, not " +
                                  std::to_string(info.ndim) + "-dimensional");
        if (nativeIntegerFormat(info.format, info.itemsize, column.isSigned)) {
            column.size = info.shape[0];
            column.buffer = std::move(info);
            column.isBuffer = true;
            return column;
        }
    }
    // PySequence_Fast's own error is cleared and replaced by a TypeError that names the column and
    // the object's type.
    PyObject* fast = PySequence_Fast(object.ptr(), "must be a sequence of integers");
    if (fast == nullptr) {
        PyErr_Clear();
        throw py::type_error(std::string(name) + " must be a sequence or array of integers, not " +
                             std::string(py::str(py::type::handle_of(object).attr("__name__"))));
    }
    // The new reference is owned by the column, which keeps the items that readSequenceColumn
    // borrows alive.
    column.sequence = py::reinterpret_steal<py::object>(fast);
    column.size = PySequence_Fast_GET_SIZE(fast);
    return column;
}

// Reads a buffer of T into out[0], out[2], ...; ids must lie in 0 .. limit-1.
template <typename T>
Fault readBuffer(const char* base, ssize_t stride, int64_t size, int64_t limit, int32_t* out, int64_t& maxId) {
    // The largest id is tracked locally and merged into the maxId shared by both columns only
    // once, whether the read succeeds or faults.
    int64_t largest = -1;
    for (int64_t x = 0; x < size; ++x) {
        T value;
        // memcpy reads each item at any stride or alignment, including negative strides.
        std::memcpy(&value, base + x * stride, sizeof(T));
        bool bad;
        // Unsigned values are compared as uint64_t so that large ones are not wrapped negative: a
        // uint64 value of 2^63 fails the test here instead of passing as a negative int64.
        if constexpr (std::numeric_limits<T>::is_signed) bad = value < 0 || static_cast<int64_t>(value) >= limit;
        else bad = static_cast<uint64_t>(value) >= static_cast<uint64_t>(limit);
        if (bad) {
            maxId = std::max(maxId, largest);
            // std::to_string on a small type promotes it to int, so the text is numeric and keeps
            // the '-' that raiseFault looks for.
            return Fault{x, false, std::to_string(value)};
        }
        largest = std::max(largest, static_cast<int64_t>(value));
        // Stride 2 in out interleaves the two columns: source ids at even slots, target ids at odd
        // ones.
        out[2 * x] = static_cast<int32_t>(value);
    }
    maxId = std::max(maxId, largest);
    return Fault{};
}

Fault readBufferColumn(const Column& column, int64_t limit, int32_t* out, int64_t& maxId) {
    const char* base = static_cast<const char*>(column.buffer.ptr);
    const ssize_t stride = column.buffer.strides[0];
    const int64_t size = column.size;
    // The key is the item size, negated for unsigned types, so a 4-byte unsigned column gives -4
    // and is read as uint32_t. The default branch takes -8, the only size left after
    // nativeIntegerFormat.
    switch (column.buffer.itemsize * (column.isSigned ? 1 : -1)) {
        case 1: return readBuffer<int8_t>(base, stride, size, limit, out, maxId);
        case 2: return readBuffer<int16_t>(base, stride, size, limit, out, maxId);
        case 4: return readBuffer<int32_t>(base, stride, size, limit, out, maxId);
        case 8: return readBuffer<int64_t>(base, stride, size, limit, out, maxId);
        case -1: return readBuffer<uint8_t>(base, stride, size, limit, out, maxId);
        case -2: return readBuffer<uint16_t>(base, stride, size, limit, out, maxId);
        case -4: return readBuffer<uint32_t>(base, stride, size, limit, out, maxId);
        default: return readBuffer<uint64_t>(base, stride, size, limit, out, maxId);
    }
}

// Reads a sequence's items through __index__; stops at the first bad one.
Fault readSequenceColumn(const Column& column, int64_t limit, int32_t* out, int64_t& maxId) {
    PyObject** items = PySequence_Fast_ITEMS(column.sequence.ptr());
    for (int64_t x = 0; x < column.size; ++x) {
        PyObject* item = items[x];
        long long value;
        // Exact ints skip the __index__ call.
        if (PyLong_CheckExact(item)) {
            int overflow = 0;
            value = PyLong_AsLongLongAndOverflow(item, &overflow);
            // A value beyond long long is a ValueError; its text keeps its sign, so a huge
            // negative value is reported as negative.
            if (overflow != 0) return Fault{x, false, std::string(py::str(item))};
        } else {
            // PyNumber_Index fails for objects without __index__, such as floats, giving a
            // TypeError that names the type: 1.0 is reported as "float".
            py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(item));
            if (!index) {
                PyErr_Clear();
                return Fault{x, true, std::string(py::str(py::type::handle_of(item).attr("__name__")))};
            }
            int overflow = 0;
            value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
            if (overflow != 0) return Fault{x, false, std::string(py::str(index))};
        }
        if (value < 0 || value >= limit) return Fault{x, false, std::to_string(value)};
        maxId = std::max(maxId, static_cast<int64_t>(value));
        out[2 * x] = static_cast<int32_t>(value);
    }
    return Fault{};
}

// The checks run in a fixed order: not an integer, then negative, then too large. For example,
// "targets[3] = -1 is negative: node ids start at 0".
[[noreturn]] void raiseFault(const char* name, const Fault& fault, std::optional<int64_t> numNodes) {
    const std::string at = std::string(name) + "[" + std::to_string(fault.position) + "]";
    if (fault.notInteger) throw py::type_error(at + " must be an integer, not " + fault.value);
    if (!fault.value.empty() && fault.value[0] == '-')
        throw py::value_error(at + " = " + fault.value + " is negative: node ids start at 0");
    if (numNodes)
        throw py::value_error(at + " = " + fault.value + " is not below num_nodes = " + std::to_string(*numNodes));
    // Without num_nodes the limit was kMaxNodeId + 1, so a value that failed is above the largest
    // allowed id.
    throw py::value_error(at + " = " + fault.value + " is above the largest node id " + std::to_string(kMaxNodeId));
}

}  // namespace

PairList pairsFromColumns(py::handle sources, py::handle targets, std::optional<int64_t> numNodes) {
    if (numNodes && (*numNodes < 0 || *numNodes > kMaxNodeId + 1))
        throw py::value_error("num_nodes must be in 0 .. " + std::to_string(kMaxNodeId + 1) + ", not " +
                              std::to_string(*numNodes));
    // Both columns are opened before anything is read, so a wrongly typed or shaped column fails
    // before any ids are checked.
    Column columns[2] = {openColumn("sources", sources), openColumn("targets", targets)};
    if (columns[0].size != columns[1].size)
        throw py::value_error("sources and targets differ in length: " + std::to_string(columns[0].size) +
                              " and " + std::to_string(columns[1].size));
    const int64_t limit = numNodes ? *numNodes : kMaxNodeId + 1;
    PairList list;
    // out = data + c on the next lines puts each source before its target in this array.
    list.pairs.resize(2 * static_cast<size_t>(columns[0].size));
    int64_t maxId = -1;
    Fault faults[2];
    for (int c = 0; c < 2; ++c) {
        int32_t* out = list.pairs.data() + c;
        // Buffer columns are read without the lock; sequence items are Python objects and are read
        // with it held.
        if (columns[c].isBuffer) {
            py::gil_scoped_release release;
            faults[c] = readBufferColumn(columns[c], limit, out, maxId);
        } else {
            faults[c] = readSequenceColumn(columns[c], limit, out, maxId);
        }
    }
    // The earlier position; at one position the source.
    int first = -1;
    // Both columns are read to their first fault so positions can be compared. A fault in sources
    // at 7 and one in targets at 3 report targets[3]; with equal positions the strict < keeps
    // sources.
    for (int c = 0; c < 2; ++c)
        if (faults[c].position >= 0 && (first < 0 || faults[c].position < faults[first].position)) first = c;
    if (first >= 0) raiseFault(columns[first].name, faults[first], numNodes);
    // Without num_nodes, an empty pair of columns leaves maxId at -1, so the network has 0 nodes.
    list.nodeCount = numNodes ? *numNodes : maxId + 1;
    return list;
}

// The first pass turns every row into a fast sequence and counts links, so pairs is sized once;
// the second pass fills it. Self-links are kept here, and buildTable drops them.
PairList pairsFromSuccessorLists(py::handle lists) {
    py::object outer = py::reinterpret_steal<py::object>(PySequence_Fast(lists.ptr(), "must be a list of lists"));
    // PySequence_Fast leaves a Python error set on failure, which error_already_set re-raises.
    if (!outer) throw py::error_already_set();
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(outer.ptr());
    if (n > kMaxNodeId + 1) throw py::value_error("the graph has more than 2147483647 nodes");
    PyObject** rows = PySequence_Fast_ITEMS(outer.ptr());
    PairList list;
    list.nodeCount = n;
    // The rows stay held between the two passes, so the items borrowed in the second pass stay
    // valid.
    std::vector<py::object> held(static_cast<size_t>(n));  // each row as a fast sequence
    size_t links = 0;
    for (Py_ssize_t v = 0; v < n; ++v) {
        held[static_cast<size_t>(v)] = py::reinterpret_steal<py::object>(PySequence_Fast(rows[v], "a row must be a list"));
        if (!held[static_cast<size_t>(v)]) throw py::error_already_set();
        links += static_cast<size_t>(PySequence_Fast_GET_SIZE(held[static_cast<size_t>(v)].ptr()));
    }
    list.pairs.resize(2 * links);
    size_t at = 0;
    for (Py_ssize_t v = 0; v < n; ++v) {
        PyObject* row = held[static_cast<size_t>(v)].ptr();
        PyObject** items = PySequence_Fast_ITEMS(row);
        for (Py_ssize_t x = 0; x < PySequence_Fast_GET_SIZE(row); ++x) {
            int overflow = 0;
            // Items that are not ints (or int subclasses) become -1 and are refused, since no
            // __index__ is tried here.
            const long long target = PyLong_Check(items[x]) ? PyLong_AsLongLongAndOverflow(items[x], &overflow) : -1;
            // With n = 3, a target of 3 is refused with the message "not a node 0 .. 2".
            if (overflow != 0 || target < 0 || target >= n)
                throw py::value_error("the successors of node " + std::to_string(v) + " name " +
                                      std::string(py::repr(items[x])) + ", not a node 0 .. " + std::to_string(n - 1));
            list.pairs[at++] = static_cast<int32_t>(v);
            list.pairs[at++] = static_cast<int32_t>(target);
        }
    }
    return list;
}

namespace {

// The node number of `node` in `index`, or -1 when it is not there.
int64_t nodeNumber(PyObject* index, PyObject* node) {
    // A null result with no error set means the node is absent; with an error set, such as an
    // unhashable successor, that error is raised.
    PyObject* number = PyDict_GetItemWithError(index, node);
    if (number == nullptr) {
        if (PyErr_Occurred()) throw py::error_already_set();
        return -1;
    }
    // The stored values are the numbers pairsFromAdjacency put in index, so they fit.
    return PyLong_AsLongLong(number);
}

// Calls take(successor) for every successor in a neighbour mapping or iterable.
template <typename Take>
void forEachSuccessor(PyObject* successors, Take&& take) {
    // An exact dict is walked by its keys, so a NetworkX neighbour dict gives its successors and
    // ignores their edge data. Any other object is iterated.
    if (PyDict_CheckExact(successors)) {
        Py_ssize_t at = 0;
        PyObject *key, *value;
        while (PyDict_Next(successors, &at, &key, &value)) take(key);
        return;
    }
    py::object iterator = py::reinterpret_steal<py::object>(PyObject_GetIter(successors));
    if (!iterator) throw py::error_already_set();
    while (PyObject* item = PyIter_Next(iterator.ptr())) {
        py::object hold = py::reinterpret_steal<py::object>(item);
        take(item);
    }
    // PyIter_Next returns null both at the end and on error, so the error check tells the two
    // apart.
    if (PyErr_Occurred()) throw py::error_already_set();
}

}  // namespace

// The first pass numbers the nodes in the dict's order and counts successor entries; the second
// turns successors into pairs, leaving out self-links. A nodelist then marks nodes, and outside
// keeps only the links between unlisted nodes.
AdjacencyPairs pairsFromAdjacency(py::dict adj, py::handle nodelist) {
    const Py_ssize_t n = PyDict_Size(adj.ptr());
    if (n > kMaxNodeId + 1) throw py::value_error("the graph has more than 2147483647 nodes");
    // Node -> number, in the dict's order; and the number of successor entries.
    py::dict index;
    size_t entries = 0;
    {
        Py_ssize_t at = 0, number = 0;
        PyObject *node, *successors;
        while (PyDict_Next(adj.ptr(), &at, &node, &successors)) {
            py::object value = py::reinterpret_steal<py::object>(PyLong_FromSsize_t(number++));
            if (PyDict_SetItem(index.ptr(), node, value.ptr()) != 0) throw py::error_already_set();
            // PyObject_Size fails for iterables without a length; the count only sizes the
            // reservation, so its error is cleared.
            const Py_ssize_t size = PyObject_Size(successors);
            if (size < 0) PyErr_Clear();
            else entries += static_cast<size_t>(size);
        }
    }
    AdjacencyPairs result;
    result.whole.nodeCount = n;
    std::vector<int32_t>& pairs = result.whole.pairs;
    pairs.reserve(2 * entries);
    {
        Py_ssize_t at = 0;
        int32_t number = 0;
        PyObject *node, *successors;
        while (PyDict_Next(adj.ptr(), &at, &node, &successors)) {
            const int32_t source = number++;
            forEachSuccessor(successors, [&](PyObject* successor) {
                const int64_t target = nodeNumber(index.ptr(), successor);
                if (target < 0)
                    throw py::value_error("the adjacency names a successor that is not a node: " +
                                          std::string(py::repr(successor)));
                // Self-links are left out here, as buildTable would drop them.
                if (target == source) return;
                pairs.push_back(source);
                pairs.push_back(static_cast<int32_t>(target));
            });
        }
    }
    if (nodelist.is_none()) return result;

    result.restricted = true;
    std::vector<uint8_t> listed(static_cast<size_t>(n), 0);
    int64_t listedCount = 0;
    py::object iterator = py::reinterpret_steal<py::object>(PyObject_GetIter(nodelist.ptr()));
    if (!iterator) throw py::error_already_set();
    while (PyObject* item = PyIter_Next(iterator.ptr())) {
        py::object hold = py::reinterpret_steal<py::object>(item);
        const int64_t number = nodeNumber(index.ptr(), item);
        // A nodelist of [a, a], or one naming a node absent from adj, raises this ValueError.
        if (number < 0 || listed[static_cast<size_t>(number)] != 0)
            throw py::value_error("nodelist includes duplicate nodes or nodes not in G");
        listed[static_cast<size_t>(number)] = 1;
        ++listedCount;
    }
    if (PyErr_Occurred()) throw py::error_already_set();
    result.outside.nodeCount = n - listedCount;
    std::vector<int32_t>& outside = result.outside.pairs;
    // A link is kept in outside only when neither its source nor its target is listed.
    for (size_t x = 0; x < pairs.size(); x += 2)
        if (listed[static_cast<size_t>(pairs[x])] == 0 && listed[static_cast<size_t>(pairs[x + 1])] == 0) {
            outside.push_back(pairs[x]);
            outside.push_back(pairs[x + 1]);
        }
    return result;
}

}  // namespace velquor
