/* The comparison peer of the whole-run benchmark: igraph's triad census of a link list.
 *
 *   igraph_triad_census FILE
 *
 * Reads FILE with igraph's own edge-list reader (whitespace-separated source and target
 * numbers; nodes 0 .. the largest number, as velquor counts them), runs
 * igraph_triad_census and prints the 16 counts in igraph's order (003 012 102 021D 021U
 * 021C 111D 111U 030T 030C 201 120D 120U 120C 210 300), one per line. igraph counts in
 * floating point; the counts are printed rounded to integers. Exit status 1 on failure. */
#include <igraph.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: igraph_triad_census FILE\n");
        return 1;
    }
    FILE* in = fopen(argv[1], "r");
    if (!in) {
        perror(argv[1]);
        return 1;
    }
    igraph_t graph;
    if (igraph_read_graph_edgelist(&graph, in, 0, IGRAPH_DIRECTED) != IGRAPH_SUCCESS) {
        fprintf(stderr, "%s: igraph cannot read it\n", argv[1]);
        return 1;
    }
    fclose(in);
    igraph_vector_t census;
    igraph_vector_init(&census, 16);
    if (igraph_triad_census(&graph, &census) != IGRAPH_SUCCESS) {
        fprintf(stderr, "%s: igraph_triad_census failed\n", argv[1]);
        return 1;
    }
    for (int x = 0; x < 16; ++x) printf("%.0f\n", VECTOR(census)[x]);
    igraph_vector_destroy(&census);
    igraph_destroy(&graph);
    return 0;
}
