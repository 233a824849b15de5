! Oracle for formatted output: reads cases "kind<TAB>values<TAB>format" from cases file (arg 1),
! writes each case through its format to the output file (arg 2), each followed by a marker record.
program format_write
  implicit none
  character(len=4000) :: line, fmt, vals
  character(len=400) :: cin, cout
  integer :: ios, t1, t2, n, k, p, ivals(50), wios
  integer(4) :: b4(50)
  integer(8) :: b8(50)
  real(4) :: r4(50)
  real(8) :: r8(50)
  logical :: lv
  character(len=1) :: kind
  call get_command_argument(1, cin)
  call get_command_argument(2, cout)
  open(9, file=trim(cin), status='old', action='read')
  open(10, file=trim(cout), status='replace', action='write')
  do
    read(9, '(a)', iostat=ios) line
    if (ios /= 0) exit
    t1 = index(line, achar(9))
    t2 = t1 + index(line(t1+1:), achar(9))
    kind = line(1:1)
    vals = line(t1+1:t2-1)
    fmt = line(t2+1:)
    n = 0
    if (len_trim(vals) > 0 .and. kind /= 'a') then
      n = 1
      do k = 1, len_trim(vals)
        if (vals(k:k) == ',') n = n + 1
      end do
      do k = 1, len_trim(vals)
        if (vals(k:k) == ',') vals(k:k) = ' '
      end do
    end if
    select case (kind)
    case ('i')
      read(vals, *) ivals(1:n)
      write(10, trim(fmt), iostat=wios) ivals(1:n)
    case ('r')
      read(vals, *) (b4(p), p = 1, n)
      r4(1:n) = transfer(b4(1:n), r4(1:n))
      write(10, trim(fmt), iostat=wios) r4(1:n)
    case ('d')
      read(vals, *) (b8(p), p = 1, n)
      r8(1:n) = transfer(b8(1:n), r8(1:n))
      write(10, trim(fmt), iostat=wios) r8(1:n)
    case ('l')
      lv = vals(1:1) == 'T'
      write(10, trim(fmt), iostat=wios) lv
    case ('a')
      write(10, trim(fmt), iostat=wios) trim(vals)
    case default
      write(10, trim(fmt), iostat=wios)
    end select
    write(10, '(a,i0)') '@@', wios
  end do
end program format_write
