#!/usr/bin/perl
# Lists one tag of a compound index with the independent reader XBase::Index:
# one line per entry, "key<TAB>record number", in the reader's order.
# Usage: cdx_dump.pl FILE.CDX TAG char|num
use strict;
use warnings;
use XBase::Index;

my ($file, $tag, $type) = @ARGV;
my $index = XBase::Index->new($file, 'tag' => $tag, 'type' => $type)
    or die "cannot open $file tag $tag: " . XBase::Index->errstr . "\n";
$index->prepare_select or die $index->errstr . "\n";
binmode STDOUT;
while (my ($key, $recno) = $index->fetch) {
    print "$key\t$recno\n";
}
