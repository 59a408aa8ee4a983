# Writes ape-seqs.phy and ape-seqs.nex with ape (Rscript make-sequences.R).
library(ape)
x <- list(taxon_one = strsplit("ACGTACGTACGTAAC", "")[[1]],
          t2 = strsplit("ACGTTCGTAC-TAAC", "")[[1]],
          third = strsplit("ACGTACGTACGTA?C", "")[[1]])
write.dna(x, "ape-seqs.phy", format = "sequential", nbcol = -1, colsep = "")
write.nexus.data(x, "ape-seqs.nex", format = "dna", interleaved = TRUE, charsperline = 6)
