#!/usr/bin/env perl
# Turns a tmux pane captured with "capture-pane -e -N -p" (text with SGR sequences) into an
# HTML page of its cells, in the PC's colours, for a browser to take a picture of.
#   perl tools/cells-to-html.pl CAPTURE CURSOR_X CURSOR_Y > page.html
# The cursor is drawn as the PC's underline cursor at its cell.
use strict;
use warnings;
use utf8;

my ($capture, $cursor_x, $cursor_y) = @ARGV;
die "usage: $0 CAPTURE CURSOR_X CURSOR_Y\n" unless defined $cursor_y;

# The 16 ANSI colours as a VGA text screen shows them (ANSI order: black, red, green,
# yellow, blue, magenta, cyan, white; then the bright ones).
my @palette = map { "#$_" } qw(000000 aa0000 00aa00 aa5500 0000aa aa00aa 00aaaa aaaaaa
                               555555 ff5555 55ff55 ffff55 5555ff ff55ff 55ffff ffffff);

# xterm's 256 colours beyond the first 16: a 6x6x6 cube, then 24 greys.
sub indexed {
  my ($index) = @_;
  return $palette[$index] if $index < 16;
  if ($index < 232) {
    my @levels = (0, 95, 135, 175, 215, 255);
    $index -= 16;
    return sprintf('#%02x%02x%02x', $levels[int($index / 36)], $levels[int($index / 6) % 6],
                   $levels[$index % 6]);
  }
  my $grey = 8 + 10 * ($index - 232);
  return sprintf('#%02x%02x%02x', $grey, $grey, $grey);
}

my %default = (fg => 7, bg => 0, bold => 0, reverse => 0);

# Applies one SGR sequence's parameters to the current pen.
sub apply_sgr {
  my ($pen, $parameters) = @_;
  my @codes = length $parameters ? split /;/, $parameters : (0);
  while (@codes) {
    my $code = shift @codes;
    $code = 0 if $code eq '';
    if ($code == 0) { %$pen = %default; }
    elsif ($code == 1) { $pen->{bold} = 1; }
    elsif ($code == 22) { $pen->{bold} = 0; }
    elsif ($code == 7) { $pen->{reverse} = 1; }
    elsif ($code == 27) { $pen->{reverse} = 0; }
    elsif ($code >= 30 && $code <= 37) { $pen->{fg} = $code - 30; }
    elsif ($code >= 90 && $code <= 97) { $pen->{fg} = $code - 90 + 8; }
    elsif ($code == 39) { $pen->{fg} = $default{fg}; }
    elsif ($code >= 40 && $code <= 47) { $pen->{bg} = $code - 40; }
    elsif ($code >= 100 && $code <= 107) { $pen->{bg} = $code - 100 + 8; }
    elsif ($code == 49) { $pen->{bg} = $default{bg}; }
    elsif ($code == 38 || $code == 48) {
      my $which = $code == 38 ? 'fg' : 'bg';
      my $kind = shift @codes // 0;
      if ($kind == 5) { $pen->{$which} = indexed(shift @codes // 0); }
      elsif ($kind == 2) {
        $pen->{$which} = sprintf('#%02x%02x%02x', map { $_ // 0 } splice(@codes, 0, 3));
      }
    }
  }
}

sub colour { my ($value) = @_; return $value =~ /^#/ ? $value : $palette[$value]; }

sub escape_html {
  my ($text) = @_;
  $text =~ s/&/&amp;/g;
  $text =~ s/</&lt;/g;
  $text =~ s/>/&gt;/g;
  return $text;
}

open my $in, '<:encoding(UTF-8)', $capture or die "$capture: $!\n";
my @rows;
my %pen = %default;
while (my $line = <$in>) {
  chomp $line;
  my @cells;
  while (length $line) {
    if ($line =~ s/^\e\[([0-9;]*)m//) { apply_sgr(\%pen, $1); next; }
    if ($line =~ s/^\e[\[\]()][0-9;?]*[A-Za-z]?//) { next; }  # anything else tmux may send
    $line =~ s/^(.)//s;
    my ($fg, $bg) = ($pen{fg}, $pen{bg});
    $fg += 8 if $pen{bold} && $fg =~ /^\d+$/ && $fg < 8;
    ($fg, $bg) = ($bg, $fg) if $pen{reverse};
    push @cells, { char => $1, fg => colour($fg), bg => colour($bg) };
  }
  push @rows, \@cells;
}
close $in;

binmode STDOUT, ':encoding(UTF-8)';
print <<'HEAD';
<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
  html, body { margin: 0; background: #000000; }
  .screen { padding: 12px; font: 20px/24px "DejaVu Sans Mono", monospace; }
  .row { height: 24px; white-space: pre; }
  .cursor { position: relative; }
  .cursor::after { content: ""; position: absolute; left: 0; right: 0; bottom: 1px; height: 3px;
                   background: currentColor; }
</style></head><body><div class="screen">
HEAD
for my $y (0 .. $#rows) {
  print '<div class="row">';
  my $cells = $rows[$y];
  my $x = 0;
  while ($x < @$cells) {
    my $start = $x;
    my ($fg, $bg) = ($cells->[$x]{fg}, $cells->[$x]{bg});
    my $text = '';
    while ($x < @$cells && $cells->[$x]{fg} eq $fg && $cells->[$x]{bg} eq $bg
           && !($y == $cursor_y && $x == $cursor_x)) {
      $text .= $cells->[$x]{char};
      $x++;
    }
    if ($x == $start) {  # the cursor's own cell
      $text = $cells->[$x]{char};
      $x++;
      print qq(<span class="cursor" style="color:$fg;background:$bg">) . escape_html($text) . '</span>';
      next;
    }
    print qq(<span style="color:$fg;background:$bg">) . escape_html($text) . '</span>';
  }
  print "</div>\n";
}
print "</div></body></html>\n";
