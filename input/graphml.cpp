// The GraphML reader: the first graph of a GraphML document, parsed as it streams in by
// expat, so a file of any size is read in the memory of its network alone.
//
// Every <node id="..."> of the graph is a node named by its id, in order of first
// appearance; an <edge source="..." target="..."> is a link, or a mutual pair of links
// when it is undirected: its directed="false", or no directed attribute and the graph's
// edgedefault="undirected" (edgedefault is "directed" when absent). An edge may name a
// node before (or without) its <node> element; that makes the node. Nodes and edges of
// graphs nested in nodes are the graph's own. Element names are compared without their
// namespace prefix; data, keys, ports and every other element are passed over. A second
// top-level graph is passed over, with a note; a hyperedge is an error. Errors name the
// line and column of the XML.
#include <expat.h>

#include <cstring>
#include <string>

#include "input/block_source.h"
#include "input/format_parser.h"

namespace velquor {

namespace {

const char* localName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

const char* attribute(const char** attributes, const char* wanted) {
    for (const char** a = attributes; *a; a += 2)
        if (std::strcmp(localName(a[0]), wanted) == 0) return a[1];
    return nullptr;
}

class GraphMlParser : public FormatParser {
public:
    GraphMlParser() : xml_(XML_ParserCreate(nullptr)) {
        if (!xml_) throw std::bad_alloc();
        XML_SetUserData(xml_, this);
        XML_SetElementHandler(xml_, &GraphMlParser::onStart, &GraphMlParser::onEnd);
    }
    ~GraphMlParser() override { XML_ParserFree(xml_); }
    GraphMlParser(const GraphMlParser&) = delete;
    GraphMlParser& operator=(const GraphMlParser&) = delete;

    void take(const char* begin, const char* end) override {
        lines_ += countLineFeeds(begin, static_cast<size_t>(end - begin));
        // expat takes an int length: a run longer than 1 GiB goes in parts.
        constexpr size_t kPart = size_t{1} << 30;
        for (const char* p = begin; p < end; p += kPart) {
            const size_t n = static_cast<size_t>(end - p) < kPart ? static_cast<size_t>(end - p) : kPart;
            if (XML_Parse(xml_, p, static_cast<int>(n), XML_FALSE) != XML_STATUS_OK) failed();
        }
    }

    uint64_t lines() const override { return lines_; }

    EdgeList finish() override {
        if (XML_Parse(xml_, nullptr, 0, XML_TRUE) != XML_STATUS_OK) failed();
        if (graphs_ == 0) throw ReadError("no <graph> element in the GraphML document", 0);
        EdgeList out;
        out.nodeCount = nodes_.size();
        out.labelled = true;
        out.labels = nodes_.take();
        out.dataLines = edges_;
        builder_.finishInto(out);
        if (graphs_ > 1) out.notes.push_back("the document holds " + std::to_string(graphs_) + " graphs: the first is read");
        return out;
    }

private:
    static void onStart(void* self, const char* name, const char** attributes) {
        static_cast<GraphMlParser*>(self)->start(localName(name), attributes);
    }
    static void onEnd(void* self, const char* name) { static_cast<GraphMlParser*>(self)->end(localName(name)); }

    // Stops the parse with `message` at the current position (thrown once expat returns).
    void stop(const std::string& message) {
        if (!error_.empty()) return;
        error_ = message;
        errorLine_ = XML_GetCurrentLineNumber(xml_);
        errorColumn_ = XML_GetCurrentColumnNumber(xml_) + 1;
        XML_StopParser(xml_, XML_FALSE);
    }

    [[noreturn]] void failed() {
        if (error_.empty()) {
            error_ = std::string("not well-formed XML: ") + XML_ErrorString(XML_GetErrorCode(xml_));
            errorLine_ = XML_GetCurrentLineNumber(xml_);
            errorColumn_ = XML_GetCurrentColumnNumber(xml_) + 1;
        }
        if (XML_GetErrorCode(xml_) == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
        throw ReadError("column " + std::to_string(errorColumn_) + ": " + error_, errorLine_);
    }

    void start(const char* name, const char** attributes) {
        ++depth_;
        if (std::strcmp(name, "graph") == 0) {
            if (graphDepth_ > 0) return;  // nested in the graph read: its nodes are the graph's
            if (++graphs_ > 1) return;
            graphDepth_ = depth_;
            const char* edgedefault = attribute(attributes, "edgedefault");
            undirected_ = edgedefault && std::strcmp(edgedefault, "undirected") == 0;
            return;
        }
        if (graphDepth_ == 0) return;
        try {
            if (std::strcmp(name, "node") == 0) return node(attributes);
            if (std::strcmp(name, "edge") == 0) return edge(attributes);
        } catch (const ReadError& e) {
            return stop(e.what());
        } catch (const std::bad_alloc&) {
            return stop("not enough memory");
        }
        if (std::strcmp(name, "hyperedge") == 0) stop("a hyperedge (an edge of more than two nodes) is not read");
    }

    void end(const char*) {
        if (depth_ == graphDepth_) graphDepth_ = 0;
        --depth_;
    }

    void node(const char** attributes) {
        const char* id = attribute(attributes, "id");
        if (!id) return stop("<node> without an id attribute");
        nodes_.number(id);
    }

    void edge(const char** attributes) {
        const char* source = attribute(attributes, "source");
        const char* target = attribute(attributes, "target");
        if (!source || !target) return stop(std::string("<edge> without a ") + (source ? "target" : "source") + " attribute");
        const char* directed = attribute(attributes, "directed");
        if (directed && std::strcmp(directed, "true") != 0 && std::strcmp(directed, "false") != 0)
            return stop(std::string("<edge> directed=\"") + directed + "\" (expected true or false)");
        const bool undirected = directed ? std::strcmp(directed, "false") == 0 : undirected_;
        const int32_t s = nodes_.number(source), t = nodes_.number(target);
        ++edges_;
        if (undirected) builder_.edge(s, t);
        else builder_.arc(s, t);
    }

    XML_Parser xml_;
    uint64_t lines_ = 0;
    int depth_ = 0;
    int graphDepth_ = 0;  // depth of the graph read while inside it, else 0
    int graphs_ = 0;      // top-level graphs seen
    bool undirected_ = false;
    LabelTable nodes_;
    uint64_t edges_ = 0;
    PairBuilder builder_;
    std::string error_;
    uint64_t errorLine_ = 0, errorColumn_ = 0;
};

}  // namespace

std::unique_ptr<FormatParser> makeGraphMlParser() { return std::make_unique<GraphMlParser>(); }

}  // namespace velquor
