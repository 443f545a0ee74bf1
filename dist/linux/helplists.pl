#!/usr/bin/perl
# Copies a man page that help2man wrote with every list inside an option's
# description nested in that description. help2man makes each line of such
# a list ("6in  6-inch screen (1072 x 1448)" under --device) an item at the
# level of the options themselves, so the list broke out of the option's
# paragraph; wrapped in .RS/.RE it stays indented under the option, one
# item a line.
#
# An item that starts with a bold dash is an option of its own; any other
# item that follows an option's text, up to the option's next paragraph or
# the next option, belongs to it.
#
# Usage: perl helplists.pl PAGE-IN PAGE-OUT
use strict;
use warnings;

my ($in, $out) = @ARGV;
die "usage: helplists.pl PAGE-IN PAGE-OUT\n" unless defined $out;
open(my $source, '<', $in) or die "$in: $!\n";
my @lines = <$source>;
close($source);
open(my $target, '>', $out) or die "$out: $!\n";

# The width of a nested list's tags: its longest tag and two spaces, so that
# every item's text starts in one column.
sub tagWidth {
    my ($from) = @_;
    my $width = 0;
    for (my $at = $from; $at < $#lines; ++$at) {
        last if $lines[$at] =~ /^\.(PP|SS|SH|HP|IP)\b/ || $lines[$at + 1] =~ /^\\fB\\-/;
        next unless $lines[$at] =~ /^\.TP\b/;
        (my $tag = $lines[$at + 1]) =~ s/\\-/-/g;
        chomp($tag);
        $width = length($tag) if length($tag) > $width;
    }
    return $width + 2;
}

my $inOption = 0; # after an option's header, before the next option or section
my $inList = 0;   # inside an .RS this script opened, with the tags' width
for my $at (0 .. $#lines) {
    my $line = $lines[$at];
    my $next = $at < $#lines ? $lines[$at + 1] : '';
    my $closes = $line =~ /^\.(PP|SS|SH|HP|IP)\b/ || ($line =~ /^\.TP\b/ && $next =~ /^\\fB\\-/);
    if ($inList && $closes) {
        print $target ".PD\n.RE\n";
        $inList = 0;
    }
    if ($line =~ /^\.(PP|SS|SH)\b/) {
        $inOption = 0;
    } elsif ($line =~ /^\.HP\b/ || ($line =~ /^\.TP\b/ && $next =~ /^\\fB\\-/)) {
        $inOption = 1;
    } elsif ($line =~ /^\.TP\b/ && $inOption && !$inList) {
        print $target ".RS\n.PD 0\n";
        $inList = tagWidth($at);
    }
    $line = ".TP $inList\n" if $inList && $line =~ /^\.TP\s*$/;
    print $target $line;
}
print $target ".PD\n.RE\n" if $inList;
close($target) or die "$out: $!\n";
